// A long document reaches the editor in pieces: the first screenfuls at once,
// the rest appended a piece at a time while the page is idle, so a page of
// thousands of blocks opens about as fast as a short one. Until the last piece
// is in, the blocks still to come follow the editor's own, so a save in
// between writes the whole page.
import type { PageBlock } from "../../domain/pageDocument";

/** Top-level blocks shown at once: a few screenfuls. */
export const FIRST_PIECE = 80;
/** Top-level blocks appended per idle moment: short enough not to hold up a keystroke. */
export const PIECE = 100;

type Append = (blocks: readonly PageBlock[]) => void;

const later: (run: () => void) => () => void =
  typeof requestIdleCallback === "function"
    ? (run) => {
        const handle = requestIdleCallback(run, { timeout: 500 });
        return () => cancelIdleCallback(handle);
      }
    : (run) => {
        const handle = setTimeout(run, 0);
        return () => clearTimeout(handle);
      };

export class BlockPieces {
  /** The blocks the editor starts with. */
  readonly first: readonly PageBlock[];
  #rest: readonly PageBlock[];
  #append: Append | null = null;
  #done: (() => void) | null = null;
  #cancel: (() => void) | null = null;

  constructor(blocks: readonly PageBlock[]) {
    this.first = blocks.slice(0, FIRST_PIECE);
    this.#rest = blocks.slice(FIRST_PIECE);
  }

  /** The blocks not yet in the editor; they come after all of its own. */
  get rest(): readonly PageBlock[] {
    return this.#rest;
  }

  /** Starts over with another document; returns the blocks to show at once. */
  reset(blocks: readonly PageBlock[]): readonly PageBlock[] {
    this.#rest = blocks.slice(FIRST_PIECE);
    this.#schedule();
    return blocks.slice(0, FIRST_PIECE);
  }

  /**
   * Hands the rest to `append` a piece at a time, then calls `done` in an idle moment once
   * all is in (again after each reset); returns the stop.
   */
  feed(append: Append, done?: () => void): () => void {
    this.#append = append;
    this.#done = done ?? null;
    this.#schedule();
    return () => {
      this.#cancel?.();
      this.#cancel = null;
      this.#append = null;
      this.#done = null;
    };
  }

  /** Hands over everything still to come at once, for a key that reaches past the loaded end. */
  finish(): void {
    if (this.#append === null || this.#rest.length === 0) return;
    this.#cancel?.();
    this.#cancel = null;
    this.#append(this.#rest);
    this.#rest = [];
    this.#schedule();
  }

  #schedule(): void {
    this.#cancel?.();
    this.#cancel = null;
    if (this.#append === null) return;
    if (this.#rest.length === 0) {
      this.#cancel = later(() => {
        this.#cancel = null;
        this.#done?.();
      });
      return;
    }
    this.#cancel = later(() => {
      this.#cancel = null;
      this.#append?.(this.#rest.slice(0, PIECE));
      // Dropped only once appended: a failed piece still counts as to come.
      this.#rest = this.#rest.slice(PIECE);
      this.#schedule();
    });
  }
}
