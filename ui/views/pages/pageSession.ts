// The saving side of one open page: title and content written after a pause,
// the saves in flight and the status they add up to, and what happens when
// the stored content changes under the editor (a sync, another view).
import type { Page } from "../../domain/entities";
import { isValidPageContent } from "../../domain/pageContent";
import {
  canonicalPageContent,
  openPageDocument,
  samePageContent,
  writePageDocument,
  type PageBlock,
} from "../../domain/pageDocument";
import type { PagePatch } from "../../domain/pageOperations";
import type { UpdatePageOptions } from "../../app/todoStore";
import { Debouncer } from "./debouncer";

export const SAVE_DELAY_MS = 1500;

export type SaveStatus = "idle" | "saving" | "saved" | "error" | "too-large";

export const SAVE_STATUS_TEXT: Record<SaveStatus, string> = {
  idle: "",
  saving: "Saving…",
  saved: "Saved",
  error: "Not saved",
  "too-large": "This page is too large to save. Split it into sub-pages.",
};

/** What the session needs from the editor while it is mounted. */
export interface ContentEditor {
  /** The document as the page stores it, written by `writePageDocument`. */
  serialize(): string;
  /** Replaces the whole document; the change is not an edit. */
  replace(blocks: readonly PageBlock[]): void;
  lock(): void;
}

export interface PageSessionDeps {
  updatePage(patch: PagePatch, options?: UpdatePageOptions): Promise<boolean>;
  trackSave<T>(save: Promise<T>): Promise<T>;
  /** Keeps edits that a newer stored document of `page` would otherwise drop. */
  keepEdits?(content: string, page: Page): void;
}

export type ContentMode = "unreadable" | "newer" | "editable" | "read-only";

type Failure = "error" | "too-large";

const TOO_LARGE_MESSAGE = /too large|content is at most|exceeds/i;

export class PageSession {
  readonly #deps: PageSessionDeps;
  readonly #listeners = new Set<() => void>();
  readonly #titleSaves: Debouncer;
  readonly #contentSaves: Debouncer;
  #status: SaveStatus = "idle";
  #mode: ContentMode;
  #editor: ContentEditor | null = null;
  #latestTitle: string;
  #titleDirty = false;
  #contentDirty = false;
  /** The content the editor shows as stored, for telling a real change apart. */
  #loaded: string;
  #failure: Failure | null = null;
  /** The last stored content compared with, as this version writes it. */
  #storedCanonical: { content: string; text: string | null } | null = null;
  /** The content read at opening and its blocks, until a save has compared with them. */
  #opened: { content: string; blocks: readonly PageBlock[] } | null = null;
  #inFlight = 0;
  #mounted = false;
  #page: Page | undefined;
  #live = false;

  constructor(page: Page | undefined, deps: PageSessionDeps, delayMs = SAVE_DELAY_MS) {
    this.#deps = deps;
    this.#page = page;
    this.#latestTitle = page?.title ?? "";
    this.#loaded = page?.content ?? "";
    const opened = openPageDocument(this.#loaded);
    this.#mode = opened.kind;
    if (opened.kind === "editable") this.#opened = { content: this.#loaded, blocks: opened.blocks };
    this.#titleSaves = new Debouncer(() => this.#saveTitle(), delayMs);
    this.#contentSaves = new Debouncer(() => this.#saveContent(), delayMs);
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  get status(): SaveStatus {
    return this.#status;
  }

  get mode(): ContentMode {
    return this.#mode;
  }

  get editable(): boolean {
    return this.#mode === "editable" && this.#editor !== null;
  }

  /** Failed saves keep their edits until the user gives them up. */
  get failed(): boolean {
    return this.editable && this.#failure !== null;
  }

  attachEditor(editor: ContentEditor): () => void {
    this.#editor = editor;
    return () => {
      if (this.#editor === editor) this.#editor = null;
    };
  }

  /** The page as stored now, and whether it still exists and is not dead. */
  observe(page: Page | undefined, live: boolean): void {
    const contentChanged = page?.content !== this.#page?.content;
    this.#page = page;
    this.#live = live;
    if (!this.#titleDirty) this.#latestTitle = page?.title ?? "";
    if (contentChanged) this.reconcile();
  }

  /** Typed but not saved yet: the field keeps the typing over a stored title. */
  get titleDirty(): boolean {
    return this.#titleDirty;
  }

  editTitle(title: string): void {
    this.#latestTitle = title;
    this.#titleDirty = true;
    this.#titleSaves.schedule();
  }

  flushTitle(): void {
    this.#titleSaves.flush();
  }

  editContent(): void {
    this.#contentDirty = true;
    this.#contentSaves.schedule();
  }

  flushContent(): void {
    this.#contentSaves.flush();
  }

  flush(): void {
    this.#titleSaves.flush();
    this.#contentSaves.flush();
  }

  discard(): void {
    this.#contentSaves.cancel();
    this.#contentDirty = false;
    this.#failure = null;
  }

  setIcon(icon: string | null): void {
    this.#track(
      (onSaved) => this.#deps.updatePage({ icon }, { onSaved }),
      () => undefined,
    );
  }

  /** Run when the stored content changes and after each settled save. */
  reconcile(): void {
    if (this.#mode !== "editable" || this.#editor === null) return;
    const stored = this.#page?.content ?? "";
    if (samePageContent(stored, this.#loaded)) return;
    const opened = openPageDocument(stored);
    if (opened.kind !== "editable") {
      const unsaved = this.#contentDirty || this.#contentSaves.pending;
      const edits = unsaved ? this.#editor.serialize() : null;
      this.#contentSaves.cancel();
      this.#contentDirty = false;
      this.#mode = "read-only";
      this.#editor.lock();
      this.#emit();
      if (edits !== null && this.#page) this.#deps.keepEdits?.(edits, this.#page);
      return;
    }
    if (this.#contentDirty || this.#contentSaves.pending || this.#inFlight > 0) return;
    this.#editor.replace(opened.blocks);
    this.#loaded = stored;
  }

  /**
   * Readies the first save in an idle moment once the editor holds the whole page: the
   * content read at opening is written as this version would, for the save's comparison,
   * and the editor serialises once, so that it keeps its blocks' texts.
   */
  prepare(): void {
    if (this.#editor === null || this.#mode !== "editable") return;
    this.#canonicalOf(this.#page?.content ?? "");
    this.#editor.serialize();
  }

  /** The view shows the session (again: effects may be set up more than once). */
  open(): void {
    this.#mounted = true;
  }

  close(): void {
    this.flush();
    this.#mounted = false;
  }

  #saveTitle(): void {
    if (!this.#titleDirty || !this.#live) return;
    this.#titleDirty = false;
    const title = this.#latestTitle;
    if (title === this.#page?.title) return;
    this.#track(
      (onSaved) => this.#deps.updatePage({ title }, { onSaved }),
      () => undefined,
    );
  }

  #saveContent(): void {
    const editor = this.#editor;
    if (!this.#contentDirty || !this.editable || editor === null || !this.#live) return;
    const content = editor.serialize();
    if (!isValidPageContent(content)) {
      this.#failure = "too-large";
      if (this.#inFlight === 0) this.#setStatus("too-large");
      return;
    }
    this.#contentDirty = false;
    const stored = this.#page?.content ?? "";
    if (this.#matchesStored(content, stored)) {
      this.#loaded = stored;
      this.#failure = null;
      if (this.#status === "too-large" || this.#status === "error") this.#setStatus("idle");
      return;
    }
    this.#loaded = content;
    // What this version writes reads back as itself: once stored, it is its own canonical text.
    this.#storedCanonical = { content, text: content };
    const onError = (message: string) => {
      const kind: Failure =
        !isValidPageContent(content) || TOO_LARGE_MESSAGE.test(message) ? "too-large" : "error";
      this.#failure = kind;
      return kind === "too-large";
    };
    this.#track(
      (onSaved) => this.#deps.updatePage({ content }, { onError, onSaved }),
      (saved) => {
        if (saved) this.#failure = null;
        else this.#contentDirty = true;
      },
    );
  }

  /** Equality of a serialised document with stored content, reading the stored one once. */
  #matchesStored(written: string, stored: string): boolean {
    return written === stored || written === this.#canonicalOf(stored);
  }

  /** The text this version writes for stored content, kept for the content seen last. */
  #canonicalOf(stored: string): string | null {
    if (this.#storedCanonical?.content !== stored) {
      // The content read at opening need not be read again: its blocks are at hand.
      const text =
        this.#opened?.content === stored
          ? writePageDocument(this.#opened.blocks)
          : canonicalPageContent(stored);
      this.#storedCanonical = { content: stored, text };
    }
    this.#opened = null;
    return this.#storedCanonical.text;
  }

  /**
   * A save settles when the store publishes its write, so that its status is drawn together
   * with the saved page, or else when its promise does; the stored content is checked
   * again once the promise has settled.
   */
  #track(
    start: (onSaved: () => void) => Promise<boolean>,
    followUp: (saved: boolean) => void,
  ): void {
    this.#inFlight += 1;
    this.#setStatus("saving");
    let settled = false;
    const settle = (saved: boolean) => {
      if (settled) return;
      settled = true;
      followUp(saved);
      this.#inFlight -= 1;
      if (this.#mounted && this.#inFlight === 0) {
        this.#setStatus(this.#failure ?? (saved ? "saved" : "error"));
      }
    };
    void this.#deps.trackSave(start(() => settle(true))).then((saved) => {
      settle(saved);
      if (this.#mounted && this.#inFlight === 0) this.reconcile();
    });
  }

  #setStatus(status: SaveStatus): void {
    if (status === this.#status) return;
    this.#status = status;
    this.#emit();
  }

  #emit(): void {
    for (const listener of this.#listeners) listener();
  }
}
