import { useMemo, useSyncExternalStore } from "react";
import type { TodoStoreView } from "./todoStore";
import { useTodoStoreInstance } from "./todoHooks";

/**
 * The whole state and the actions in one object, re-rendering on every change.
 * Views read through todoHooks.ts instead, so that they redraw only for what they show.
 */
export function useTodoStore(): TodoStoreView {
  const store = useTodoStoreInstance("useTodoStore");
  const fields = useSyncExternalStore(store.subscribe, store.getSnapshot);
  return useMemo(() => ({ ...fields, ...store.actions }), [fields, store]);
}
