// A collection that counts how often its keys are listed: a list kept over changes
// should not walk thousands of records again for a change to one.
export function walkCounted<T extends object>(collection: T): { collection: T; walks: () => number } {
  let walks = 0;
  const counted = new Proxy(collection, {
    ownKeys(target) {
      walks++;
      return Reflect.ownKeys(target);
    },
  });
  return { collection: counted, walks: () => walks };
}
