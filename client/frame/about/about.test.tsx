// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { Modal } from '../kit/dialogs';
import { getAppVersion, showAboutDialog } from './aboutDialog';
import { MakerButton, ValuesStrip } from './Maker';
import { VALUES_STATEMENTS } from './values';
import { VERSION } from '../../testing/version';

const BRIDGE = '__QUORVEL_BRIDGE__';

afterEach(() => {
  cleanup();
  document.querySelector('.hv-about-back')?.remove();
  delete (window as unknown as Record<string, unknown>)[BRIDGE];
});

const aboutOpen = () => document.querySelectorAll('.hv-about-back').length;

describe('the about dialog', () => {
  test('the maker button opens it with the version, focus on Close, and closing gives focus back', async () => {
    const { getByRole } = render(<MakerButton />);
    const maker = getByRole('button', { name: 'A Halvenor Product' });
    maker.focus();
    fireEvent.click(maker);
    await vi.waitFor(() => expect(aboutOpen()).toBe(1));
    const dialog = document.querySelector('.hv-about')!;
    expect(dialog.getAttribute('role')).toBe('dialog');
    expect(document.getElementById('hv-about-title')!.textContent).toBe('Quorvel by Halvenor');
    expect(dialog.querySelector('.hv-ab-ver')!.textContent).toBe(`Version ${VERSION}`);
    expect([...dialog.querySelectorAll('li')].map((li) => li.textContent)).toEqual([...VALUES_STATEMENTS]);
    expect(document.activeElement?.textContent).toBe('Close');
    fireEvent.click(document.activeElement!);
    expect(aboutOpen()).toBe(0);
    expect(document.activeElement).toBe(maker);
    expect(document.querySelectorAll('#hv-about-css')).toHaveLength(1);
  });

  test('Escape closes only the about dialog; a dialog under it stays open', async () => {
    const underClose = vi.fn();
    render(<Modal title="Under" onClose={underClose} />);
    await showAboutDialog('Quorvel', '1.0');
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(aboutOpen()).toBe(0);
    expect(underClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(underClose).toHaveBeenCalledTimes(1);
  });

  test('texts show literally; a click on the backdrop closes, a click in the box does not', async () => {
    await showAboutDialog('<b>Q</b> & "co"', '<i>2</i>');
    expect(document.getElementById('hv-about-title')!.firstChild!.textContent).toBe('<b>Q</b> & "co"');
    expect(document.querySelector('.hv-ab-ver')!.textContent).toBe('Version <i>2</i>');
    expect(document.querySelector('.hv-about b, .hv-about i')).toBeNull();
    fireEvent.click(document.querySelector('.hv-about')!);
    expect(aboutOpen()).toBe(1);
    fireEvent.click(document.querySelector('.hv-about-back')!);
    expect(aboutOpen()).toBe(0);
  });

  test('two calls while the shell answers the version open one dialog; outside the shell there is no version line', async () => {
    const waiting: ((v: string) => void)[] = [];
    const call = vi.fn(() => new Promise<string>((r) => waiting.push(r)));
    (window as unknown as Record<string, unknown>)[BRIDGE] = { platform: 'linux', call };
    const first = showAboutDialog('Quorvel');
    const second = showAboutDialog('Quorvel');
    for (const answer of waiting) answer(VERSION);
    await Promise.all([first, second]);
    expect(aboutOpen()).toBe(1);
    expect(document.querySelector('.hv-ab-ver')!.textContent).toBe(`Version ${VERSION}`);
    document.querySelector('.hv-about-back')!.remove();

    delete (window as unknown as Record<string, unknown>)[BRIDGE];
    expect(await getAppVersion()).toBe('');
    await showAboutDialog('Quorvel');
    expect(document.querySelector('.hv-ab-ver')).toBeNull();
  });

  test("the values strip lists the nine statements under the maker's name", () => {
    const { getByRole } = render(<ValuesStrip />);
    const strip = getByRole('group', { name: 'What Halvenor Stands For' });
    expect(strip.children).toHaveLength(9);
    expect(strip.firstElementChild!.textContent).toBe('No Subscriptions');
  });
});
