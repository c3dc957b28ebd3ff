// Modules loaded by name on first use, each once: a failed load is forgotten so
// that the next use tries again.
export interface LazyModules<M> {
  names: readonly string[];
  /** The module when it has loaded, so that a loaded view draws in the same frame. */
  loaded(name: string): M | undefined;
  load(name: string): Promise<M>;
}

export function lazyModules<M>(loaders: Record<string, () => Promise<M>>): LazyModules<M> {
  const done = new Map<string, M>();
  const pending = new Map<string, Promise<M>>();
  return {
    names: Object.keys(loaders),
    loaded: (name) => done.get(name),
    load(name) {
      let loading = pending.get(name);
      if (!loading) {
        loading = loaders[name]!().then(
          (module) => {
            done.set(name, module);
            return module;
          },
          (failure: unknown) => {
            pending.delete(name);
            throw failure;
          },
        );
        pending.set(name, loading);
      }
      return loading;
    },
  };
}
