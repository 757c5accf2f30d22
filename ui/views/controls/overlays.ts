// Which pop-ups are open right now. The window-level shortcuts stay quiet while
// any is open, and Escape asks the newest menu or confirmation to close.
import { createContext, useContext, useEffect, useRef } from "react";

export type OverlayKind = "picker" | "menu" | "confirm" | "dialog";

interface OpenOverlay {
  kind: OverlayKind;
  close?: () => void;
}

export class OverlayRegistry {
  readonly #open: OpenOverlay[] = [];

  /** Returns the function that marks it closed again. */
  open(kind: OverlayKind, close?: () => void): () => void {
    const entry: OpenOverlay = { kind, close };
    this.#open.push(entry);
    return () => {
      const at = this.#open.indexOf(entry);
      if (at >= 0) this.#open.splice(at, 1);
    };
  }

  isOpen(kind?: OverlayKind): boolean {
    return this.#open.some((entry) => kind === undefined || entry.kind === kind);
  }

  /** Closes the newest open overlay of that kind; false when there is none. */
  closeNewest(kind: OverlayKind): boolean {
    const entry = this.#open.findLast((candidate) => candidate.kind === kind);
    if (!entry?.close) return false;
    entry.close();
    return true;
  }
}

export const OverlayContext = createContext(new OverlayRegistry());

/** Registers the calling pop-up as open while `active`; `close` is read when needed. */
export function useOverlay(kind: OverlayKind, active: boolean, close?: () => void): void {
  const registry = useContext(OverlayContext);
  const closeRef = useRef(close);
  useEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    if (!active) return undefined;
    return registry.open(kind, () => closeRef.current?.());
  }, [registry, kind, active]);
}
