// The maker's values strip and the button that opens the about dialog.
import { APP_VERSION } from '../../service';
import { showAboutDialog } from './aboutDialog';
import { VALUES_STRIP } from './values';

export function ValuesStrip() {
  return (
    <div class="values" role="group" aria-label="What Halvenor Stands For">
      {VALUES_STRIP.map((v) => (
        <span key={v}>{v}</span>
      ))}
    </div>
  );
}

export function MakerButton() {
  return (
    <button type="button" class="maker" onClick={() => void showAboutDialog('Quorvel', APP_VERSION)}>
      <img src="/hv-mark.svg" alt="" width={64} height={64} />A Halvenor Product
    </button>
  );
}
