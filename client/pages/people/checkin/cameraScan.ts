// The camera for the lifetime of the check-in dialog: asks for the rear camera, shows it in
// the video element and decodes a frame every 350 ms plus decoding time.
import { createQrDecoder, type FrameDecoder } from './qrDecoder';

export type CameraState = 'off' | 'on' | 'none';

/** The pause after each attempt: a steady rate would pile attempts up behind a slow decoder. */
export const SCAN_PAUSE_MS = 350;

export interface CameraScan {
  /** The video element while it is in the page. */
  video: () => HTMLVideoElement | null;
  setState: (state: CameraState) => void;
  /** Each decoded text, as often as it is seen. */
  onText: (text: string) => void;
}

/** Starts the camera and the scan loop; answers the stop, which always switches the camera off. */
export function startCameraScan(scan: CameraScan): () => void {
  let closed = false;
  let stream: MediaStream | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stopTracks = () => stream?.getTracks().forEach((track) => track.stop());

  const scanFrames = (decode: FrameDecoder) => {
    const attempt = async () => {
      const video = scan.video();
      if (closed || !video) return;
      try {
        const text = await decode(video);
        if (text && !closed) scan.onText(text);
      } catch {
        // A frame that cannot be read is skipped; the next one may do.
      }
      if (!closed) timer = setTimeout(attempt, SCAN_PAUSE_MS);
    };
    void attempt();
  };

  const start = async () => {
    const media = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
    if (!media?.getUserMedia) return scan.setState('none');
    try {
      stream = await media.getUserMedia({ video: { facingMode: 'environment' }, audio: false });
      // Closed while the permission question was open: the camera goes off at once.
      if (closed) return stopTracks();
      const video = scan.video();
      if (!video) return;
      video.srcObject = stream;
      await video.play();
      if (closed) return;
      scan.setState('on');
      const decode = await createQrDecoder();
      if (closed) return;
      if (!decode) return scan.setState('none');
      scanFrames(decode);
    } catch {
      if (!closed) scan.setState('none');
    }
  };
  void start();

  return () => {
    closed = true;
    clearTimeout(timer);
    stopTracks();
  };
}
