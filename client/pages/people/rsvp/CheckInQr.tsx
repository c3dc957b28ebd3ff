// The guest's check-in code for the door: the encoder's black on white, so any scanner reads it.
import { QrImage } from '../QrImage';

const PLAIN = { dark: '#000000', light: '#FFFFFF' };

export function CheckInQr(props: { text: string }) {
  return <QrImage text={props.text} size={220} alt="Check-in QR code" colours={PLAIN} />;
}
