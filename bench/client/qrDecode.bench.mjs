// Door check-in's decoder in Chromium: one 640 x 480 camera frame holding a guest's
// QR code, read back from a canvas and decoded by the ZXing reader exactly as the
// built client ships it (its .wasm fetched from the service's own origin).
// Prints the first decode (which loads the .wasm) and the median of 20; asserts nothing.
// Needs the built client and service. Usage: node bench/client/qrDecode.bench.mjs
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../../e2e/lib/browser.mjs';
import { qrLumaFrame } from '../../e2e/lib/qrCamera.mjs';
import { clientDir, startServer } from '../../e2e/lib/server.mjs';
import { median } from '../median.mjs';

const RUNS = 20;
const GOAL_MS = 50;

/** In the page: the frame on a canvas, then RUNS timed reads of its pixels and decodes. */
async function decodeInPage({ readerUrl, luma, width, height, runs }) {
  const { decodeQrPixels } = await import(readerUrl);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  const frame = new ImageData(width, height);
  luma.forEach((y, i) => frame.data.set([y, y, y, 255], i * 4));
  context.putImageData(frame, 0, 0);
  const decodeFrame = async () => {
    const t0 = performance.now();
    const text = await decodeQrPixels(context.getImageData(0, 0, width, height));
    return { text, ms: performance.now() - t0 };
  };
  const first = await decodeFrame();
  const times = [];
  for (let i = 0; i < runs; i++) {
    const { text, ms } = await decodeFrame();
    if (text !== first.text) throw new Error(`run ${i} read ${text}`);
    times.push(ms);
  }
  // Most frames at the door show no code at all: the reader searches the whole frame in vain.
  context.fillStyle = '#808080';
  context.fillRect(0, 0, width, height);
  const emptyTimes = [];
  for (let i = 0; i < runs; i++) {
    const { text, ms } = await decodeFrame();
    if (text !== null) throw new Error(`an empty frame read ${text}`);
    emptyTimes.push(ms);
  }
  return { text: first.text, firstMs: first.ms, times, emptyTimes };
}

export default async function main() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const reader = readdirSync(join(clientDir, 'assets')).find((name) => /^zxingReader-.*\.js$/.test(name));
    if (!reader) throw new Error('no QR reader in the built client: run scripts/build');
    // A guest's link as the guest list hands it out: service address, event id, 22-character token.
    const link = `${server.url}/#/rsvp/evm3k9x2a7/q8Zr1_Vt0pXw-Lm4Kd7sYb`;
    const { luma, width, height } = qrLumaFrame(link, { width: 640, height: 480, module: 8 });
    await browser.page.goto(`${server.url}/`);
    const { text, firstMs, times, emptyTimes } = await browser.page.evaluate(decodeInPage, {
      readerUrl: `${server.url}/assets/${reader}`,
      luma: Array.from(luma),
      width,
      height,
      runs: RUNS,
    });
    if (text !== link) throw new Error(`decoded ${JSON.stringify(text)} instead of the link`);
    const fmt = (ms) => `${ms.toFixed(1)} ms`;
    console.log(`QR decode of one ${width} x ${height} camera frame, ZXing reader in Chromium (goal < ${GOAL_MS} ms)`);
    console.log(`  first decode, loading the .wasm: ${fmt(firstMs)}`);
    const runs = (xs) => `median of ${RUNS}: ${fmt(median(xs))} (runs: ${xs.map((t) => t.toFixed(1)).join(', ')})`;
    console.log(`  frame with the code, ${runs(times)}`);
    console.log(`  frame without a code, ${runs(emptyTimes)}`);
  } finally {
    await browser.close();
    await server.stop();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) await main();
