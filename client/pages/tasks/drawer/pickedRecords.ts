// The few records of a big collection that belong to the open task (its subtasks,
// comments, files, the tasks it may come to depend on), kept across changes: the
// collection's change log tells which records changed, and only those are placed
// again, so a change to one task of thousands does not walk them all.
import { useRef } from 'preact/hooks';
import { changedSince, changeVersion, liveItems, withChanges } from '../../../model';
import type { Collection, LiveRecord } from '../../../model';

/** A pick as last made: of which collection, at which of its changes, by which rule. */
export interface Picked<T> {
  collection: Collection<T>;
  version: number | undefined;
  rule: string;
  list: readonly T[];
  ids: ReadonlySet<string>;
}

/**
 * The live records of `collection` that `pick` takes, in map order. `rule` names
 * everything `pick` depends on besides the record itself: the last pick is followed
 * while the rule stays, and its list keeps its identity while no record it holds or
 * comes to hold changed.
 */
export function pickRecords<T extends LiveRecord>(
  collection: Collection<T>,
  rule: string,
  pick: (record: T) => boolean,
  last?: Picked<T>,
): Picked<T> {
  const version = changeVersion(collection);
  const followed = last?.collection === collection && last.rule === rule && last.version !== undefined;
  const changed = followed ? changedSince(collection, last.version!) : undefined;
  // Records neither held nor taken now are not looked for in the list: it may be long.
  const taken = (id: string) => !!collection[id] && !collection[id].del && pick(collection[id]);
  const touching = changed?.filter((id) => last!.ids.has(id) || taken(id));
  const list = (touching && withChanges(last!.list, collection, touching, pick)) ?? liveItems(collection).filter(pick);
  const ids = list === last?.list ? last.ids : new Set(list.map((record) => record.id));
  return { collection, version, rule, list, ids };
}

/** The list of a pick followed from one drawing of a view to the next: `make` is handed the last pick. */
export function useFollowedPick<T>(make: (last: Picked<T> | undefined) => Picked<T>): readonly T[] {
  const last = useRef<Picked<T> | undefined>(undefined);
  last.current = make(last.current);
  return last.current.list;
}
