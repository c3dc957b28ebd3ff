// A QR code of a text as a PNG image, in the app's dark-on-light colours.
import QRCode from 'qrcode';
import { useEffect, useState } from 'preact/hooks';

export function QrImage(props: { text: string; size?: number }) {
  const size = props.size ?? 180;
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setSrc(null);
    QRCode.toDataURL(props.text, {
      width: size,
      margin: 1,
      errorCorrectionLevel: 'M',
      color: { dark: '#011F36', light: '#F6F9FC' },
    }).then(
      (url) => current && setSrc(url),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [props.text, size]);
  if (!src) return null;
  return (
    <div class="qr">
      <img src={src} alt="QR code" width={size} height={size} />
    </div>
  );
}
