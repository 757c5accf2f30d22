// Each view keeps its own quick-add entry: half-typed text stays where it was
// typed and is there again on coming back, instead of following to other views.
import { useCallback, useState } from "react";
import { EMPTY_ENTRY, type QuickAddEntry } from "../tasks/quickAddEntry";
import type { View } from "./navigation";

function viewKey(view: View): string {
  return "id" in view ? `${view.kind}:${view.id}` : view.kind;
}

export function useViewEntries(view: View): {
  entry: QuickAddEntry;
  setEntry(change: (entry: QuickAddEntry) => QuickAddEntry): void;
} {
  const [entries, setEntries] = useState<ReadonlyMap<string, QuickAddEntry>>(new Map());
  const key = viewKey(view);
  const setEntry = useCallback(
    (change: (entry: QuickAddEntry) => QuickAddEntry) =>
      setEntries((was) => new Map(was).set(key, change(was.get(key) ?? EMPTY_ENTRY))),
    [key],
  );
  return { entry: entries.get(key) ?? EMPTY_ENTRY, setEntry };
}
