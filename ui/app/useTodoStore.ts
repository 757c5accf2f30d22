import { useContext } from "react";
import type { TodoStoreView } from "./todoStore";
import { TodoStoreContext } from "./todoStoreContext";

/** The application store of the surrounding provider. */
export function useTodoStore(): TodoStoreView {
  const store = useContext(TodoStoreContext);
  if (store === null) throw new Error("useTodoStore must be used inside TodoProvider");
  return store;
}
