// The list selection follows the chosen task while it stays in the list; when
// it leaves, the row that took its place (shown clamped) becomes the chosen one.
import { useCallback, useEffect, useRef, type Dispatch, type SetStateAction } from "react";
import type { Task } from "../../domain/entities";

export interface ChosenRow {
  index: number;
  /** The task chosen at that index; null when nothing was there. */
  id: string | null;
}

/** Where a change of view puts the selection. */
export const FIRST_ROW: ChosenRow = { index: 0, id: null };

/** Where the chosen task is now, or the index it held when it left. */
export function followedIndex(visible: readonly Task[], chosen: ChosenRow): number {
  if (chosen.id === null) return chosen.index;
  const at = visible.findIndex((task) => task.id === chosen.id);
  return at === -1 ? chosen.index : at;
}

/** The selection index (not yet clamped) and the way to set it by row. */
export function useTaskSelection(
  visible: readonly Task[],
  chosen: ChosenRow,
  setChosen: Dispatch<SetStateAction<ChosenRow>>,
): { selection: number; select(index: number): void } {
  const selection = followedIndex(visible, chosen);
  const shown = visible.length === 0 ? null : visible[Math.min(selection, visible.length - 1)];
  const shownId = shown ? shown.id : null;
  // Once the chosen task has left, the row shown in its place is the one followed.
  useEffect(() => {
    if (shownId !== null && shownId !== chosen.id)
      setChosen({ index: visible.findIndex((task) => task.id === shownId), id: shownId });
  }, [shownId, chosen.id, visible, setChosen]);
  const latest = useRef(visible);
  useEffect(() => {
    latest.current = visible;
  });
  const select = useCallback(
    (index: number) => setChosen({ index, id: latest.current[index]?.id ?? null }),
    [setChosen],
  );
  return { selection, select };
}
