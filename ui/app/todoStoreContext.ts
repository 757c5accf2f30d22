import { createContext } from "react";
import type { TodoStoreView } from "./todoStore";

/** Null outside the provider. */
export const TodoStoreContext = createContext<TodoStoreView | null>(null);
