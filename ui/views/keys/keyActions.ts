// The model for every keyboard shortcut: one action holds its key test, its
// handler and its label, so the key routing, the hint lines and a keyboard
// sheet all read the same table.
//
// A view adds its own keys by exporting a table of actions over a target it
// defines, and calling `useKeyActions(table, target)` while it is mounted.
// Its actions are tried before the frame's, newest view first.
import { createContext, useContext, useEffect, useRef } from "react";
import type { KeyContext, KeyPress } from "./keyPress";

export interface KeyAction<Target, Context extends KeyContext = KeyContext, Value = unknown> {
  /** Stable name, for tests and the keyboard sheet. */
  id: string;
  /** The keys as the user reads them, like "j/k" or "Esc". */
  keys: string;
  /** What the action does, in a word or two: "complete". */
  label: string;
  /** A key pressed just before, as "g" in "g i"; such an action takes only the second key. */
  prefix?: string;
  /** What the press means to this action, or null when it does not apply. */
  match(press: KeyPress, context: Context): Value | null;
  run(target: Target, value: Value): void;
}

/** Forgets the value's type, so actions with different values share one table. */
export function keyAction<Target, Context extends KeyContext, Value>(
  action: KeyAction<Target, Context, Value>,
): KeyAction<Target, Context> {
  // Sound because `run` only ever receives what this action's `match` returned.
  return action as unknown as KeyAction<Target, Context>;
}

export interface KeyMatch<Target, Context extends KeyContext = KeyContext> {
  action: KeyAction<Target, Context>;
  /** What `action.run` takes with the target. */
  value: unknown;
}

/**
 * The first action of the table that takes the press; repeats never count. After a prefix key,
 * the actions of that prefix come first.
 */
export function matchKeyAction<Target, Context extends KeyContext>(
  table: readonly KeyAction<Target, Context>[],
  press: KeyPress,
  context: Context,
): KeyMatch<Target, Context> | null {
  if (press.repeat) return null;
  const prefix = context.prefix ?? null;
  const ordered =
    prefix === null
      ? table.filter((action) => action.prefix === undefined)
      : [
          ...table.filter((action) => action.prefix === prefix),
          ...table.filter((action) => action.prefix === undefined),
        ];
  for (const action of ordered) {
    const value = action.match(press, context);
    if (value !== null) return { action, value };
  }
  return null;
}

/** The tables the mounted views added, tried newest first. */
export class KeyActionRegistry {
  readonly #entries: { table: readonly KeyAction<unknown>[]; target: () => unknown }[] = [];

  add<Target>(table: readonly KeyAction<Target>[], target: () => Target): () => void {
    const entry = { table: table as readonly KeyAction<unknown>[], target };
    this.#entries.push(entry);
    return () => {
      const index = this.#entries.indexOf(entry);
      if (index >= 0) this.#entries.splice(index, 1);
    };
  }

  /** Every mounted view's actions, newest view first. */
  actions(): KeyAction<unknown>[] {
    return [...this.#entries].reverse().flatMap((entry) => entry.table);
  }

  /** The newest view's action that takes the press, ready to run. */
  match(press: KeyPress, context: KeyContext): (() => void) | null {
    for (let i = this.#entries.length - 1; i >= 0; i -= 1) {
      const { table, target } = this.#entries[i];
      const found = matchKeyAction(table, press, context);
      if (found !== null) return () => found.action.run(target(), found.value);
    }
    return null;
  }
}

export const KeyActionContext = createContext<KeyActionRegistry | null>(null);

/** Adds the table while the calling component is mounted; `target` is read at each press. */
export function useKeyActions<Target>(table: readonly KeyAction<Target>[], target: Target): void {
  const registry = useContext(KeyActionContext);
  const latest = useRef(target);
  useEffect(() => {
    latest.current = target;
  });
  useEffect(() => registry?.add(table, () => latest.current), [registry, table]);
}
