// The drawer draws again at every change to the event's records; most of its parts
// show a few of the task's fields and a collection or two, so they draw again only
// when those changed: a status change redraws what shows the status, not every field.
import type { FunctionComponent } from 'preact';
import { changeVersion } from '../../../model';
import type { CollectionName, EventState, TaskRecord } from '../../../model';
import { memo } from '../../../frame';
import type { DrawerContext } from './drawerContext';

/** What a part shows besides its own props: fields of the task, and whole collections or the event's meta. */
export interface PartReads {
  task: readonly (keyof TaskRecord)[];
  event?: readonly (CollectionName | 'meta')[];
}

type PartProps = { ctx: DrawerContext };

/** The event's parts as one drawing saw them: a collection changes in place, so its change count stands for it. */
function eventAsSeen(s: EventState, reads: PartReads): unknown[] {
  return (reads.event ?? []).flatMap<unknown>((name) =>
    name === 'meta' ? [s.meta] : [s[name], changeVersion(s[name])],
  );
}

const seenBy = new WeakMap<object, unknown[]>();

const sameItems = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((item, i) => item === b[i]);

/** Props other than the context are the same object, or lists of the same items. */
function sameProp(a: unknown, b: unknown): boolean {
  return a === b || (Array.isArray(a) && Array.isArray(b) && sameItems(a, b));
}

function sameContext(a: DrawerContext, b: DrawerContext, reads: PartReads): boolean {
  return (
    a.task.id === b.task.id &&
    a.me === b.me &&
    a.lead === b.lead &&
    a.rights.manage === b.rights.manage &&
    a.rights.update === b.rights.update &&
    a.rights.approve === b.rights.approve &&
    reads.task.every((field) => sameValue(a.task[field], b.task[field]))
  );
}

/** The service's copy of a record brings lists and objects of its own: those compare by content. */
function sameValue(a: unknown, b: unknown): boolean {
  return a === b || (typeof a === 'object' && typeof b === 'object' && JSON.stringify(a) === JSON.stringify(b));
}

/**
 * `view`, drawn again only when what `reads` names, my rights or its other props changed.
 * The context's operations act on the task by its id, so an older context's still serve.
 */
export function drawerPart<P extends PartProps>(view: FunctionComponent<P>, reads: PartReads): FunctionComponent<P> {
  const View = view;
  return memo(
    (props: P) => {
      seenBy.set(props, eventAsSeen(props.ctx.s, reads));
      return <View {...props} />;
    },
    (a, b) => {
      const before = seenBy.get(a);
      if (!before || !sameItems(before, eventAsSeen(b.ctx.s, reads))) return false;
      if (!sameContext(a.ctx, b.ctx, reads)) return false;
      const others = Object.keys(b).filter((key) => key !== 'ctx');
      const same =
        others.length === Object.keys(a).length - 1 &&
        others.every((key) => sameProp(a[key as keyof P], b[key as keyof P]));
      // A view not drawn again still takes the new props: they stand for what it shows.
      if (same) seenBy.set(b, before);
      return same;
    },
  );
}
