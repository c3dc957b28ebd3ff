// A QR code of a text as a PNG image, in the app's dark-on-light colours unless told otherwise.
import QRCode from 'qrcode';
import { useEffect, useState } from 'preact/hooks';

export interface QrColours {
  dark: string;
  light: string;
}

const BRAND_COLOURS: QrColours = { dark: '#011F36', light: '#F6F9FC' };

export function QrImage(props: { text: string; size?: number; alt?: string; colours?: QrColours }) {
  const size = props.size ?? 180;
  const colours = props.colours ?? BRAND_COLOURS;
  const [src, setSrc] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    setSrc(null);
    QRCode.toDataURL(props.text, {
      width: size,
      margin: 1,
      errorCorrectionLevel: 'M',
      color: colours,
    }).then(
      (url) => current && setSrc(url),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [props.text, size, colours.dark, colours.light]);
  if (!src) return null;
  return (
    <div class="qr">
      <img src={src} alt={props.alt ?? 'QR code'} width={size} height={size} />
    </div>
  );
}
