// Long pages draw only the top-level blocks around the visible part of the
// page, the first and last blocks and the caret's; the others stay in the
// document and in the DOM, undisplayed, their height kept as a margin. Each
// frame then lays out and checks a few screenfuls of blocks rather than
// thousands, while typing, selecting, copying, undo and saving see the whole
// page as before.
import { createExtension } from "@blocknote/core";
import type { Node as PmNode } from "prosemirror-model";
import { Plugin, type EditorState } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { FIRST_PIECE } from "./blockPieces";
import { drawnSpans, isDrawn, spanStyle, type Span } from "./blockSpans";

/**
 * Pages with fewer top-level blocks draw them all. A long page reaches the
 * editor in pieces: from its first piece on, the pieces appended are hidden
 * before they are ever laid out.
 */
export const WINDOW_MIN_BLOCKS = FIRST_PIECE;
/** Drawn blocks reach at least this many view heights beyond the view... */
const KEEP = 0.5;
/** ...and a move draws this many, so that small scrolls change nothing. */
const DRAW = 1.5;
/** The height of a line of a block never drawn yet, before any is measured. */
const FIRST_GUESS = 28;

let windows = 0;

/** The top-level block containing the selection's head. */
function headBlock(state: EditorState): number {
  return state.selection.$head.depth >= 2 ? state.selection.$head.index(1) : 0;
}

function linesOf(content: PmNode): number {
  if (content.type.name !== "codeBlock") return 1;
  let lines = 1;
  for (const char of content.textContent) if (char === "\n") lines++;
  return lines;
}

function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let at = element.parentElement; at; at = at.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(at).overflowY)) return at;
  }
  return null;
}

class BlockWindow {
  readonly #view: EditorView;
  readonly #scope: string;
  readonly #style = document.createElement("style");
  readonly #resize = new ResizeObserver(() => this.#resized());
  /** Heights of blocks as last drawn; a changed block is a new node and is measured again. */
  #heights = new WeakMap<PmNode, number>();
  /** Measured height per line, by block type, for guessing blocks never drawn. */
  #perLine = new Map<string, { total: number; count: number }>();
  #scroller: HTMLElement | null = null;
  #width = 0;
  /** The drawn blocks; empty while every block is drawn. */
  #spans: Span[] = [];
  #count = 0;
  /** The view as last seen, in pixels from the top of the block list. */
  #seen = { top: 0, bottom: 0 };

  constructor(view: EditorView, scope: string) {
    this.#view = view;
    this.#scope = scope;
    document.head.append(this.#style);
  }

  get #selector(): string {
    return `.bn-editor[data-block-window="${this.#scope}"] > .bn-block-group`;
  }

  /** After each change of the editor's state. */
  update(previous: EditorState): void {
    const { state } = this.#view;
    if (state.doc === previous.doc && state.selection.eq(previous.selection)) return;
    if (this.#attach() === null) return;
    const count = state.doc.firstChild?.childCount ?? 0;
    if (
      count !== this.#count ||
      (this.#spans.length > 0 && !isDrawn(this.#spans, headBlock(state)))
    ) {
      this.#move(false);
    }
  }

  destroy(): void {
    this.#scroller?.removeEventListener("scroll", this.#scrolled);
    this.#resize.disconnect();
    this.#style.remove();
  }

  /** Finds the page's scrolling area once the editor is in the document. */
  #attach(): HTMLElement | null {
    if (this.#scroller?.contains(this.#view.dom)) return this.#scroller;
    this.#scroller?.removeEventListener("scroll", this.#scrolled);
    this.#resize.disconnect();
    this.#scroller = this.#view.dom.isConnected ? scrollerOf(this.#view.dom) : null;
    if (this.#scroller === null) return null;
    this.#scroller.addEventListener("scroll", this.#scrolled, { passive: true });
    this.#resize.observe(this.#scroller);
    return this.#scroller;
  }

  #list(): HTMLElement | null {
    const list = this.#view.dom.firstElementChild;
    return list instanceof HTMLElement && list.classList.contains("bn-block-group") ? list : null;
  }

  readonly #scrolled = () => {
    if (this.#spans.length > 0 && !this.#covers()) this.#move(true);
  };

  #resized(): void {
    const width = this.#view.dom.clientWidth;
    if (width !== this.#width) {
      // Text wraps anew: heights drawn at another width no longer hold.
      this.#width = width;
      this.#heights = new WeakMap();
      this.#perLine.clear();
    }
    this.#move(true);
  }

  /** The view, in pixels from the top of the block list. */
  #viewRange(list: HTMLElement, scroller: HTMLElement): { top: number; bottom: number } {
    const area = scroller.getBoundingClientRect();
    const start = list.getBoundingClientRect().top;
    return {
      top: Math.max(area.top, 0) - start,
      bottom: Math.min(area.bottom, window.innerHeight) - start,
    };
  }

  /** Whether the drawn blocks around the view still reach far enough past it. */
  #covers(): boolean {
    const list = this.#list();
    const main = this.#spans.find((span) => span.to > span.from) ?? this.#spans[0];
    if (!list || !main || !this.#scroller) return false;
    const { top, bottom } = this.#viewRange(list, this.#scroller);
    const keep = (bottom - top) * KEEP;
    const start = list.getBoundingClientRect().top;
    const first = list.children[main.from].getBoundingClientRect().top - start;
    const last = list.children[main.to].getBoundingClientRect().bottom - start;
    return (
      (main.from === 0 || first <= top - keep) &&
      (main.to === this.#count - 1 || last >= bottom + keep)
    );
  }

  #heightOf(container: PmNode): number {
    const measured = this.#heights.get(container);
    if (measured !== undefined) return measured;
    const content = container.firstChild;
    if (!content) return 0;
    const sample = this.#perLine.get(content.type.name);
    let all = 0;
    let count = 0;
    for (const { total, count: n } of this.#perLine.values()) {
      all += total;
      count += n;
    }
    const perLine = sample ? sample.total / sample.count : count > 0 ? all / count : FIRST_GUESS;
    let height = perLine * linesOf(content);
    const children = container.childCount > 1 ? container.child(1) : null;
    children?.forEach((child) => (height += this.#heightOf(child)));
    return height;
  }

  /** Remembers the height of every drawn block. */
  #measure(list: HTMLElement, root: PmNode): void {
    for (const span of this.#spans) {
      for (let index = span.from; index <= Math.min(span.to, root.childCount - 1); index++) {
        const block = list.children[index];
        // Spans from before an insertion may name a block that is not drawn.
        if (block.getClientRects().length === 0) continue;
        const node = root.child(index);
        const height = block.getBoundingClientRect().height;
        this.#heights.set(node, height);
        const content = node.firstChild;
        if (content && node.childCount === 1) {
          const sample = this.#perLine.get(content.type.name) ?? { total: 0, count: 0 };
          sample.total += height / linesOf(content);
          sample.count += 1;
          this.#perLine.set(content.type.name, sample);
        }
      }
    }
  }

  /**
   * Draws the blocks around the view again. After a scroll or a resize the
   * drawn blocks are measured first and what is in view stays where it is;
   * after an edit nothing is read, so blocks just added are never laid out,
   * and the view is the one seen last.
   */
  #move(fresh: boolean): void {
    const list = this.#list();
    const root = this.#view.state.doc.firstChild;
    const scroller = this.#attach();
    if (!list || !root || !scroller) return;
    const count = root.childCount;
    const inStep =
      list.children.length >= count &&
      list.children[count - 1]?.classList.contains("bn-block-outer");
    if (count < WINDOW_MIN_BLOCKS || !inStep) {
      this.#count = count;
      this.#spans = [];
      // Kept heights go at once, not easing out.
      this.#style.textContent = this.#style.textContent
        ? `${this.#selector} > .bn-block-outer { transition: none; }`
        : "";
      return;
    }
    if (this.#spans.length === 0) {
      // Every block is drawn until now: their heights are the first to know.
      this.#spans = [{ from: 0, to: count - 1 }];
      fresh = true;
    }
    let anchor: Element | null = null;
    let anchorTop = 0;
    if (fresh) {
      this.#measure(list, root);
      this.#seen = this.#viewRange(list, scroller);
      anchor = this.#anchor(list, this.#seen);
      anchorTop = anchor?.getBoundingClientRect().top ?? 0;
    }
    const offsets = [0];
    root.forEach((node, _offset, index) => offsets.push(offsets[index] + this.#heightOf(node)));
    const { top, bottom } = this.#seen;
    const reach = (bottom - top) * DRAW;
    this.#spans = drawnSpans(offsets, top - reach, bottom + reach, [
      0,
      headBlock(this.#view.state),
      count - 1,
    ]);
    this.#count = count;
    this.#style.textContent = spanStyle(this.#selector, this.#spans, offsets);
    // Blocks drawn for the first time above the view may differ from their guess.
    if (anchor?.isConnected && anchor.getClientRects().length > 0) {
      const shift = anchor.getBoundingClientRect().top - anchorTop;
      if (Math.abs(shift) >= 0.5) scroller.scrollTop += shift;
    }
  }

  /** The first drawn block in the view. */
  #anchor(list: HTMLElement, view: { top: number; bottom: number }): Element | null {
    const start = list.getBoundingClientRect().top;
    for (const span of this.#spans) {
      for (let index = span.from; index <= Math.min(span.to, list.children.length - 1); index++) {
        const block = list.children[index];
        if (block.getClientRects().length === 0) continue;
        const { top, bottom } = block.getBoundingClientRect();
        if (top - start >= view.bottom) return null;
        if (bottom - start > view.top) return block;
      }
    }
    return null;
  }
}

/** The block editor extension that draws only the blocks of a long page near the view. */
export const blockWindowExtension = createExtension(() => {
  const scope = `w${++windows}`;
  return {
    key: "blockWindow",
    prosemirrorPlugins: [
      new Plugin({
        props: { attributes: { "data-block-window": scope } },
        view: (view) => {
          const drawn = new BlockWindow(view, scope);
          return {
            update: (_view, previous) => drawn.update(previous),
            destroy: () => drawn.destroy(),
          };
        },
      }),
    ],
  };
});
