import { useMemo, useSyncExternalStore } from "react";
import type { TodoStoreView } from "./todoStore";
import { useTodoStoreInstance } from "./todoHooks";

/** The whole state and the actions; re-renders on every change. Being replaced by todoHooks.ts. */
export function useTodoStore(): TodoStoreView {
  const store = useTodoStoreInstance("useTodoStore");
  const fields = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return useMemo(() => ({ ...fields, ...store.actions }), [fields, store]);
}
