// Turns camera frames into the text of a QR code: the platform's barcode detection
// where the web view has it, else the ZXing decoder, fetched on first use.

/** Answers the text of a QR code seen in the video's current frame, or null. */
export type FrameDecoder = (video: HTMLVideoElement) => Promise<string | null>;

/** Wider frames are scaled down to this before the decoder reads them; it is plenty for a code held up close. */
const MAX_FRAME_WIDTH = 640;

interface DetectedBarcode {
  rawValue: string;
}
interface BarcodeDetectorLike {
  detect(source: HTMLVideoElement): Promise<DetectedBarcode[]>;
}
interface BarcodeDetectorClass {
  new (options: { formats: string[] }): BarcodeDetectorLike;
  getSupportedFormats?: () => Promise<string[]>;
}

export async function createQrDecoder(): Promise<FrameDecoder | null> {
  return (await platformDecoder()) ?? (await zxingDecoder());
}

/** The platform's detector, when it is there and reads QR codes on this device. */
async function platformDecoder(): Promise<FrameDecoder | null> {
  const Detector = (globalThis as { BarcodeDetector?: BarcodeDetectorClass }).BarcodeDetector;
  if (typeof Detector !== 'function') return null;
  let detector: BarcodeDetectorLike;
  try {
    // Some platforms offer the class without a working QR reader behind it.
    const formats = (await Detector.getSupportedFormats?.()) ?? ['qr_code'];
    if (!formats.includes('qr_code')) return null;
    detector = new Detector({ formats: ['qr_code'] });
  } catch {
    return null;
  }
  return async (video) => (await detector.detect(video))[0]?.rawValue ?? null;
}

async function zxingDecoder(): Promise<FrameDecoder | null> {
  const { decodeQrPixels } = await import('./zxingReader');
  // One canvas for every frame; its pixels are read back each time.
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return null;
  return async (video) => {
    if (!video.videoWidth) return null;
    const { width, height } = scaledFrame(video.videoWidth, video.videoHeight);
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    context.drawImage(video, 0, 0, width, height);
    return decodeQrPixels(context.getImageData(0, 0, width, height));
  };
}

/** The size a frame is decoded at: at most 640 pixels wide, never enlarged. */
export function scaledFrame(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, MAX_FRAME_WIDTH / width);
  return { width: Math.round(width * scale), height: Math.round(height * scale) };
}
