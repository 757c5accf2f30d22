import { createContext } from "react";
import type { TodoStore } from "./todoStore";

/** Null outside the provider. The store itself never changes, so this context never re-renders. */
export const TodoStoreContext = createContext<TodoStore | null>(null);
