// The ZXing reader with its .wasm file from our own build output: the library would
// otherwise fetch it from the internet. Imported only when a decoder is first needed.
import { prepareZXingModule, readBarcodes, type ReaderOptions } from 'zxing-wasm/reader';
import wasmUrl from 'zxing-wasm/reader/zxing_reader.wasm?url';

prepareZXingModule({
  overrides: { locateFile: (path: string, prefix: string) => (path.endsWith('.wasm') ? wasmUrl : prefix + path) },
});

// Dark modules on light only: a guest's screen shows the code that way, and trying inverted
// frames as well would double the work of every attempt.
const OPTIONS: ReaderOptions = { formats: ['QRCode'], tryInvert: false, maxNumberOfSymbols: 1 };

/** The text of the QR code in the pixels (RGBA), or null. */
export async function decodeQrPixels(image: ImageData): Promise<string | null> {
  const [found] = await readBarcodes(image, OPTIONS);
  return found?.isValid ? found.text : null;
}
