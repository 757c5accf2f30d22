// Colours the page's code blocks with the code highlighter. The colours are
// kept as decorations mapped through every change, and only the code blocks a
// change touched are coloured again: a keystroke never recolours the page.
import { createExtension } from "@blocknote/core";
import type { Node as PmNode } from "prosemirror-model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "prosemirror-state";
import { AttrStep } from "prosemirror-transform";
import { Decoration, DecorationSet, type EditorView } from "prosemirror-view";
import type { HighlighterGeneric, ThemedToken } from "shiki/core";
import { readCodeLanguage } from "./codeLanguages";
import { codeHighlighter } from "./highlighter";

type Highlighter = HighlighterGeneric<string, string>;

const PLAIN = "text";
const THEME = "tallyfern";
/** Colours of recent code, by language and text: undo, moves and retyping find them again. */
const TOKEN_CACHE_SIZE = 500;

const key = new PluginKey<DecorationSet>("codeHighlight");
/** A transaction carrying this meta colours every code block again. */
const RECOLOUR = "codeHighlight.recolour";

class Colouring {
  #highlighter: Highlighter | null = null;
  #requested = false;
  readonly #loading = new Set<string>();
  readonly #failed = new Set<string>();
  readonly #tokens = new Map<string, ThemedToken[][]>();
  readonly #views = new Set<EditorView>();

  attach(view: EditorView): () => void {
    this.#views.add(view);
    return () => this.#views.delete(view);
  }

  /** The decorations of one code block at `pos`; none while its grammar is on its way. */
  decorate(node: PmNode, pos: number): Decoration[] {
    const language = readCodeLanguage(node.attrs.language).id;
    if (language === PLAIN || this.#failed.has(language)) return [];
    const tokens = this.#tokensOf(node.textContent, language);
    if (tokens === null) return [];
    const decorations: Decoration[] = [];
    let from = pos + 1;
    for (const line of tokens) {
      for (const token of line) {
        const to = from + token.content.length;
        const style = token.htmlStyle
          ? Object.entries(token.htmlStyle)
              .map(([name, value]) => `${name}:${value}`)
              .join(";")
          : `color:${token.color}`;
        if (to > from) decorations.push(Decoration.inline(from, to, { style, class: "shiki" }));
        from = to;
      }
      from += 1;
    }
    return decorations;
  }

  #tokensOf(code: string, language: string): ThemedToken[][] | null {
    const cacheKey = `${language}\n${code}`;
    const cached = this.#tokens.get(cacheKey);
    if (cached) {
      // Least recently used last out: reinserting keeps it at the far end.
      this.#tokens.delete(cacheKey);
      this.#tokens.set(cacheKey, cached);
      return cached;
    }
    const highlighter = this.#highlighter;
    if (highlighter === null) {
      this.#requestHighlighter();
      return null;
    }
    if (!highlighter.getLoadedLanguages().includes(language)) {
      this.#requestGrammar(highlighter, language);
      return null;
    }
    const { tokens } = highlighter.codeToTokens(code, { lang: language, theme: THEME });
    this.#tokens.set(cacheKey, tokens);
    if (this.#tokens.size > TOKEN_CACHE_SIZE) {
      this.#tokens.delete(this.#tokens.keys().next().value as string);
    }
    return tokens;
  }

  #requestHighlighter(): void {
    if (this.#requested) return;
    this.#requested = true;
    void codeHighlighter().then((highlighter) => {
      this.#highlighter = highlighter;
      this.#recolourAll();
    });
  }

  #requestGrammar(highlighter: Highlighter, language: string): void {
    if (this.#loading.has(language)) return;
    this.#loading.add(language);
    highlighter
      .loadLanguage(language)
      .catch(() => this.#failed.add(language))
      .finally(() => {
        this.#loading.delete(language);
        this.#recolourAll();
      });
  }

  #recolourAll(): void {
    for (const view of this.#views) {
      if (!view.isDestroyed) view.dispatch(view.state.tr.setMeta(RECOLOUR, true));
    }
  }
}

function isCode(node: PmNode): boolean {
  return node.type.name === "codeBlock";
}

function colourAll(doc: PmNode, colouring: Colouring): DecorationSet {
  const decorations: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    if (isCode(node)) decorations.push(...colouring.decorate(node, pos));
    return false;
  });
  return DecorationSet.create(doc, decorations);
}

/** The ranges of the final document that the transaction's steps wrote or re-marked. */
function changedRanges(tr: Transaction): [number, number][] {
  const ranges: [number, number][] = [];
  tr.steps.forEach((step, index) => {
    const after = tr.mapping.slice(index + 1);
    // A changed language maps no positions: it names the node it changed instead.
    if (step instanceof AttrStep) {
      const pos = after.map(step.pos, 1);
      ranges.push([pos, pos + 1]);
    }
    tr.mapping.maps[index].forEach((_oldStart, _oldEnd, start, end) => {
      ranges.push([after.map(start, -1), after.map(end, 1)]);
    });
  });
  return ranges;
}

/** Maps the colours through the change and colours again each text block it touched. */
function recolourChanged(
  tr: Transaction,
  before: DecorationSet,
  colouring: Colouring,
): DecorationSet {
  let set = before.map(tr.mapping, tr.doc);
  const seen = new Set<number>();
  for (const [from, to] of changedRanges(tr)) {
    tr.doc.nodesBetween(from, Math.min(to, tr.doc.content.size), (node, pos) => {
      if (!node.isTextblock) return true;
      if (seen.has(pos)) return false;
      seen.add(pos);
      const end = pos + node.nodeSize;
      set = set.remove(set.find(pos, end));
      if (isCode(node)) set = set.add(tr.doc, colouring.decorate(node, pos));
      return false;
    });
  }
  return set;
}

function codeHighlightPlugin(): Plugin<DecorationSet> {
  const colouring = new Colouring();
  return new Plugin<DecorationSet>({
    key,
    state: {
      init: (_config, state: EditorState) => colourAll(state.doc, colouring),
      apply: (tr, set) => {
        if (tr.getMeta(RECOLOUR)) return colourAll(tr.doc, colouring);
        if (!tr.docChanged) return set;
        return recolourChanged(tr, set, colouring);
      },
    },
    view: (view) => ({ destroy: colouring.attach(view) }),
    props: {
      decorations: (state) => key.getState(state),
    },
  });
}

/** The block editor extension that colours code blocks. */
export const codeHighlightExtension = createExtension(() => ({
  key: "codeHighlight",
  prosemirrorPlugins: [codeHighlightPlugin()],
}));
