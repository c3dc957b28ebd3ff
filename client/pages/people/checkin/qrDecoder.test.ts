// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { createQrDecoder } from './qrDecoder';

const decodeQrPixels = vi.fn(async (_pixels: unknown) => 'from zxing');
vi.mock('./zxingReader', () => ({ decodeQrPixels: (pixels: unknown) => decodeQrPixels(pixels) }));

/** A platform detector offering `formats` (none: it cannot list them), or failing to be made. */
function platformDetector({ formats, fails = false }: { formats?: string[]; fails?: boolean }) {
  class Detector {
    static getSupportedFormats = formats && (async () => formats);
    constructor() {
      if (fails) throw new TypeError('not here');
    }
    async detect() {
      return [{ rawValue: 'from the platform' }];
    }
  }
  vi.stubGlobal('BarcodeDetector', Detector);
}

/** A 2D context that records what is drawn and read. */
function canvasContext() {
  const context = { drawImage: vi.fn(), getImageData: vi.fn(() => 'pixels') };
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
  return context;
}

const frame = (videoWidth: number, videoHeight: number) => ({ videoWidth, videoHeight }) as HTMLVideoElement;

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  decodeQrPixels.mockClear();
});

describe('which decoder reads the frames', () => {
  test.each([
    ['a detector that reads QR codes', { formats: ['ean_13', 'qr_code'] }],
    ['a detector that cannot list its formats', {}],
  ])('%s is used, and no canvas is made', async (_case, platform) => {
    platformDetector(platform);
    const context = canvasContext();
    const decode = await createQrDecoder();
    await expect(decode!(frame(1280, 720))).resolves.toBe('from the platform');
    expect(context.drawImage).not.toHaveBeenCalled();
  });

  test.each([
    ['no detector at all', null],
    ['a detector without QR codes', { formats: ['ean_13'] }],
    ['a detector that cannot be made', { formats: ['qr_code'], fails: true }],
  ])('%s: the ZXing reader decodes each frame, scaled down to 640 pixels wide', async (_case, platform) => {
    if (platform) platformDetector(platform);
    const context = canvasContext();
    const decode = await createQrDecoder();
    await expect(decode!(frame(0, 0))).resolves.toBeNull(); // no picture yet
    await expect(decode!(frame(1280, 720))).resolves.toBe('from zxing');
    const video = frame(320, 240);
    await decode!(video);
    expect(context.drawImage.mock.calls.map((call) => call.slice(1))).toEqual([
      [0, 0, 640, 360],
      [0, 0, 320, 240],
    ]);
    expect(context.drawImage.mock.calls[1][0]).toBe(video);
    expect(context.getImageData.mock.calls).toEqual([
      [0, 0, 640, 360],
      [0, 0, 320, 240],
    ]);
    expect(decodeQrPixels.mock.calls).toEqual([['pixels'], ['pixels']]);
  });

  test('without a 2D canvas there is no decoder', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    await expect(createQrDecoder()).resolves.toBeNull();
  });
});
