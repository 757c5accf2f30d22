// How components read the store: the actions, which never change, and a
// slice of the state, which re-renders its component only when that slice
// changes.
import { useContext } from "react";
import { useSyncExternalStoreWithSelector } from "use-sync-external-store/with-selector";
import type { TodoActions, TodoFields, TodoStore } from "./todoStore";
import { TodoStoreContext } from "./todoStoreContext";

export function useTodoStoreInstance(hook: string): TodoStore {
  const store = useContext(TodoStoreContext);
  if (store === null) throw new Error(`${hook} must be used inside TodoProvider`);
  return store;
}

/** The store's actions: one object for the provider's lifetime. */
export function useTodoActions(): TodoActions {
  return useTodoStoreInstance("useTodoActions").actions;
}

/**
 * The selected part of the state. The component re-renders when `isEqual`
 * (by default `Object.is`) says the selection changed, so a selector that
 * builds a new object or array needs an `isEqual` that compares its parts.
 */
export function useTodoState<T>(
  select: (fields: TodoFields) => T,
  isEqual?: (a: T, b: T) => boolean,
): T {
  const store = useTodoStoreInstance("useTodoState");
  return useSyncExternalStoreWithSelector(
    store.subscribe,
    store.getSnapshot,
    store.getSnapshot,
    select,
    isEqual,
  );
}
