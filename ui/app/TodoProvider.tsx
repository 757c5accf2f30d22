// Provides the application store to the whole interface. The store is made
// once per provider and opens the database when the provider first mounts.
import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { TodoStore, type TodoStoreOptions } from "./todoStore";
import { TodoStoreContext } from "./todoStoreContext";

export interface TodoProviderProps extends TodoStoreOptions {
  children?: ReactNode;
}

/** The collaborators are read once, at the first render. */
export function TodoProvider({ children, ...options }: TodoProviderProps) {
  const [store] = useState(() => new TodoStore(options));
  useEffect(() => store.mount(), [store]);
  const view = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return <TodoStoreContext value={view}>{children}</TodoStoreContext>;
}
