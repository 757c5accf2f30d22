// The list keys of views that lay their tasks out themselves (Today, Upcoming):
// the same keys as the frame's, over the view's own visible list.
import type { Task } from "../../domain/entities";
import type { ShortcutContext } from "../keys/frameKeys";
import { keyAction, type KeyAction } from "../keys/keyActions";
import { isPlainKey, type KeyContext, type KeyPress } from "../keys/keyPress";

export interface ListKeyTarget {
  /** Screen order; the selection indexes into it. */
  visible: readonly Task[];
  selection: number;
  select(index: number): void;
  open(taskId: string): void;
  complete(taskId: string): void;
}

const plain = (keys: readonly string[], press: KeyPress, context: KeyContext) =>
  keys.includes(press.key) && isPlainKey(press, context);

function selectedIndex({ visible, selection }: ListKeyTarget): number | null {
  return visible.length === 0 ? null : Math.min(selection, visible.length - 1);
}

function withSelected(target: ListKeyTarget, act: (task: Task) => void): void {
  const at = selectedIndex(target);
  if (at !== null) act(target.visible[at]);
}

export const LIST_KEY_ACTIONS: readonly KeyAction<ListKeyTarget>[] = [
  keyAction({
    id: "select",
    keys: "j/k",
    label: "move",
    match: (press, context) => {
      if (plain(["j", "ArrowDown"], press, context)) return 1;
      if (plain(["k", "ArrowUp"], press, context)) return -1;
      return null;
    },
    run: (target: ListKeyTarget, step: number) => {
      const at = selectedIndex(target);
      if (at === null) return;
      target.select(Math.max(0, Math.min(at + step, target.visible.length - 1)));
    },
  }),
  keyAction({
    id: "edit",
    keys: "e",
    label: "edit",
    // Enter belongs to a focused control; the frame's context tells.
    match: (press, context) =>
      plain((context as ShortcutContext).controlFocused ? ["e"] : ["e", "Enter"], press, context)
        ? true
        : null,
    run: (target: ListKeyTarget) => withSelected(target, (task) => target.open(task.id)),
  }),
  keyAction({
    id: "complete",
    keys: "x",
    label: "complete",
    match: (press, context) => (plain(["x"], press, context) ? true : null),
    run: (target: ListKeyTarget) => withSelected(target, (task) => target.complete(task.id)),
  }),
];
