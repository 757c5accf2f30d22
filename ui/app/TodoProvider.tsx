// Provides the application store to the whole interface. The store is made
// once per provider and opens the database when the provider first mounts.
// The provider itself never re-renders on a change: components subscribe to
// the part of the state they read (todoHooks.ts).
import { useEffect, useState, type ReactNode } from "react";
import { TodoStore, type TodoStoreOptions } from "./todoStore";
import { TodoStoreContext } from "./todoStoreContext";

export interface TodoProviderProps extends TodoStoreOptions {
  children?: ReactNode;
}

/** The collaborators are read once, at the first render. */
export function TodoProvider({ children, ...options }: TodoProviderProps) {
  const [store] = useState(() => new TodoStore(options));
  useEffect(() => store.mount(), [store]);
  return <TodoStoreContext value={store}>{children}</TodoStoreContext>;
}
