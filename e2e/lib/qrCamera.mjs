// A camera picture of a QR code, for Chromium's fake capture device: the code is
// drawn from its module matrix into a grey frame and written as a Y4M video file.
import { writeFileSync } from 'node:fs';
import QRCode from 'qrcode';

/**
 * The frame's brightness plane (one byte a pixel, row by row): the code of `text`, black on white
 * with a quiet zone of 4 modules, centred on a grey background as a phone held up would show it.
 */
export function qrLumaFrame(text, { width = 640, height = 480, module = 8 } = {}) {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' });
  const side = (modules.size + 8) * module;
  if (side > width || side > height) throw new Error(`a code of ${modules.size} modules does not fit the frame`);
  const left = Math.floor((width - side) / 2);
  const top = Math.floor((height - side) / 2);
  const luma = new Uint8Array(width * height).fill(128);
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      const row = Math.floor(y / module) - 4;
      const col = Math.floor(x / module) - 4;
      const dark = row >= 0 && col >= 0 && row < modules.size && col < modules.size && modules.get(row, col);
      luma[(top + y) * width + left + x] = dark ? 16 : 235;
    }
  }
  return { luma, width, height };
}

/** Writes a Y4M file (4:2:0, colourless) of a few identical frames showing the code of `text`. */
export function writeQrCameraFile(path, text, options = {}) {
  const { luma, width, height } = qrLumaFrame(text, options);
  const chroma = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), Buffer.from(luma), chroma]);
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F15:1 Ip A1:1 C420jpeg\n`);
  writeFileSync(path, Buffer.concat([header, frame, frame, frame]));
  return path;
}
