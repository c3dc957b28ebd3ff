// Shown on the dashboard once the event is over.
import { eventHref, useEvent } from '../../frame';
import { closeText, openTaskCount } from './planning';

const LINKS: [string, string][] = [
  ['Open Items', 'tasks?f=open'],
  ['Final Report', 'reports'],
  ['Feedback', 'feedback'],
  ['Reuse As Template', 'settings#copy'],
];

export function CloseAndReviewCard() {
  const { s } = useEvent();
  return (
    <div class="card" style={{ borderColor: 'var(--aqua)' }}>
      <h2>Close And Review</h2>
      <p>{closeText(openTaskCount(s))}</p>
      <div class="row">
        {LINKS.map(([label, path]) => (
          <a key={path} class="btn" href={eventHref(path)}>
            {label}
          </a>
        ))}
      </div>
    </div>
  );
}
