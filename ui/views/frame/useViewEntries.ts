// Each view keeps its own quick-add entry: half-typed text stays where it was
// typed and is there again on coming back, instead of following to other views.
import { useState } from "react";
import { QuickAddEntries, type EntrySlot } from "../tasks/quickAddEntry";
import type { View } from "./navigation";

function viewKey(view: View): string {
  return "id" in view ? `${view.kind}:${view.id}` : view.kind;
}

/** The shown view's entry slot; the frame itself never reads the entry, so typing leaves it alone. */
export function useViewEntry(view: View): EntrySlot {
  const [entries] = useState(() => new QuickAddEntries());
  return entries.slot(viewKey(view));
}
