import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Page } from "../../domain/entities";
import type { UpdatePageOptions } from "../../app/todoStore";
import type { PagePatch } from "../../domain/pageOperations";
import { writePageDocument, type PageBlock } from "../../domain/pageDocument";
import { PageSession, SAVE_DELAY_MS } from "./pageSession";

const paragraph = (text: string): PageBlock => ({
  id: text,
  type: "paragraph",
  content: [{ type: "text", text }],
});
const written = (...texts: string[]) => writePageDocument(texts.map(paragraph));

function page(content: string, title = "Notes"): Page {
  return {
    id: "p",
    title,
    content,
    icon: null,
    parentId: null,
    projectId: null,
    order: 1,
    createdAt: "2025-01-01T00:00:00.000Z",
    deleted: false,
  };
}

interface Call {
  patch: PagePatch;
  options?: UpdatePageOptions;
  settle(saved: boolean, message?: string): void;
}

/** A session over a recording store whose saves settle when the test says. */
function open(content = written("stored")) {
  const calls: Call[] = [];
  const tracked: Promise<unknown>[] = [];
  const kept: [string, string][] = [];
  let stored = page(content);
  const session = new PageSession(stored, {
    updatePage: (patch, options) =>
      new Promise<boolean>((resolve) => {
        calls.push({
          patch,
          options,
          // As the store does: a write is published (onSaved) before its promise resolves.
          settle: (saved, message = "Could not save") => {
            if (saved) options?.onSaved?.();
            else options?.onError?.(message);
            resolve(saved);
          },
        });
      }),
    trackSave: (save) => {
      tracked.push(save);
      return save;
    },
    keepEdits: (edits, of) => void kept.push([edits, of.title]),
  });
  session.open();
  session.observe(stored, true);
  let document = written("stored");
  const editor = {
    replaced: [] as (readonly PageBlock[])[],
    locked: false,
    serialize: () => document,
    replace(blocks: readonly PageBlock[]) {
      this.replaced.push(blocks);
      document = writePageDocument(blocks);
    },
    lock() {
      this.locked = true;
    },
  };
  session.attachEditor(editor);
  return {
    session,
    calls,
    tracked,
    kept,
    editor,
    /** The user changes the document to these paragraphs. */
    type(...texts: string[]) {
      document = written(...texts);
      session.editContent();
    },
    /** The store now holds this content (a save landed, or a sync brought it). */
    store(next: string) {
      stored = { ...stored, content: next };
      session.observe(stored, true);
    },
    storeTitle(title: string) {
      stored = { ...stored, title };
      session.observe(stored, true);
    },
  };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("saving after a pause", () => {
  it("writes the content once, after the last change has rested", async () => {
    const { session, calls, type, store } = open();
    type("a");
    vi.advanceTimersByTime(SAVE_DELAY_MS - 1);
    type("ab");
    vi.advanceTimersByTime(SAVE_DELAY_MS - 1);
    expect(calls).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(calls.map((call) => call.patch)).toEqual([{ content: written("ab") }]);
    expect(session.status).toBe("saving");

    store(written("ab"));
    calls[0].settle(true);
    await vi.runAllTimersAsync();
    expect(session.status).toBe("saved");
  });

  it("shows the status as the store publishes the write, in the same turn", async () => {
    const { session, calls, type } = open();
    const seen: string[] = [];
    session.subscribe(() => seen.push(session.status));
    type("a");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    calls[0].options?.onSaved?.();
    expect(session.status).toBe("saved");
    calls[0].settle(true);
    await vi.runAllTimersAsync();
    expect(seen).toEqual(["saving", "saved"]);
  });

  it("compares the next save with its own stored write without reading it again", async () => {
    const { calls, type, store } = open();
    type("a");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    store(written("a"));
    calls[0].settle(true);
    await vi.runAllTimersAsync();
    const parse = vi.spyOn(JSON, "parse");
    type("ab");
    type("a");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    type("abc");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();
    expect(calls.map((call) => call.patch)).toEqual([
      { content: written("a") },
      { content: written("abc") },
    ]);
  });

  it("compares the first save with the content read at opening without reading it again", () => {
    // Stored in another form than this version writes: the same blocks, spaced out.
    const spaced = JSON.stringify(JSON.parse(written("stored")), null, 2);
    const { calls, type } = open(spaced);
    const parse = vi.spyOn(JSON, "parse");
    type("changed");
    type("stored");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();
    expect(calls).toHaveLength(0);
    type("changed");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls.map((call) => call.patch)).toEqual([{ content: written("changed") }]);
  });

  it("readied while idle, the first save writes no document but the editor's", () => {
    const spaced = JSON.stringify(JSON.parse(written("stored")), null, 2);
    const { session, calls, type, editor } = open(spaced);
    const serialize = vi.spyOn(editor, "serialize");
    session.prepare();
    expect(serialize).toHaveBeenCalledTimes(1);
    type("changed");
    const stringify = vi.spyOn(JSON, "stringify");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    const documents = stringify.mock.calls.filter(([value]) => (value as { v?: unknown }).v === 1);
    stringify.mockRestore();
    expect(documents).toEqual([]);
    expect(calls.map((call) => call.patch)).toEqual([{ content: written("changed") }]);
  });

  it("writes nothing when the document is back to what is stored", () => {
    const { calls, type } = open();
    type("changed");
    type("stored");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls).toHaveLength(0);
  });

  it("an empty stored page stays unwritten when nothing is typed", () => {
    const { session, calls } = open("");
    session.flush();
    vi.advanceTimersByTime(SAVE_DELAY_MS * 2);
    session.close();
    expect(calls).toHaveLength(0);
  });

  it("saves the title as typed, untrimmed, and leaves an unchanged one alone", () => {
    const { session, calls } = open();
    session.editTitle("  Trip ");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls.map((call) => call.patch)).toEqual([{ title: "  Trip " }]);

    session.editTitle("Notes");
    session.flushTitle();
    expect(calls).toHaveLength(1);
  });

  it("keeps a typed title over a stored one until it is saved", () => {
    const { session, storeTitle } = open();
    session.editTitle("Mine");
    storeTitle("Theirs");
    expect(session.titleDirty).toBe(true);
    session.flushTitle();
    expect(session.titleDirty).toBe(false);
  });

  it("flushing writes what is waiting at once, and a dead page writes nothing", () => {
    const { session, calls, type } = open();
    type("now");
    session.flush();
    expect(calls.map((call) => call.patch)).toEqual([{ content: written("now") }]);

    const dead = open();
    dead.session.observe(page(written("stored")), false);
    dead.type("late");
    dead.session.editTitle("late");
    dead.session.flush();
    expect(dead.calls).toHaveLength(0);
  });
});

describe("failures", () => {
  it("refuses an oversized document before any store call and saves once it fits", async () => {
    const { session, calls, type, store } = open();
    // A paragraph of a million characters serialises past the limit.
    type("x".repeat(1_000_001));
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls).toHaveLength(0);
    expect(session.status).toBe("too-large");
    expect(session.failed).toBe(true);

    type("fits");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls.map((call) => call.patch)).toEqual([{ content: written("fits") }]);
    store(written("fits"));
    calls[0].settle(true);
    await vi.runAllTimersAsync();
    expect(session.status).toBe("saved");
    expect(session.failed).toBe(false);
  });

  it.each<[string, string, "too-large" | "error", boolean]>([
    ["a plain failure", "SQL error: disk I/O error", "error", false],
    ["the store's size message", "Page content is at most 1000000 characters", "too-large", true],
    ["another wording", "The value EXCEEDS the limit", "too-large", true],
  ])("classifies %s", async (_label, message, status, silenced) => {
    const { session, calls, type } = open();
    type("text");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls[0].options?.onError?.(message)).toBe(silenced);
    calls[0].settle(false, message);
    await vi.runAllTimersAsync();
    expect(session.status).toBe(status);
    expect(session.failed).toBe(true);
  });

  it("retries a failed save after the next change, not on a bare flush", async () => {
    const { session, calls, type } = open();
    type("text");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    calls[0].settle(false);
    await vi.runAllTimersAsync();
    session.flush();
    expect(calls).toHaveLength(1);
    type("text!");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls).toHaveLength(2);
  });

  it("discarding drops the failed edits", async () => {
    const { session, calls, type } = open();
    type("text");
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    calls[0].settle(false);
    await vi.runAllTimersAsync();
    session.discard();
    expect(session.failed).toBe(false);
    session.flush();
    expect(calls).toHaveLength(1);
  });

  it("shows the status of the last save in flight only", async () => {
    const { session, calls, type } = open();
    session.setIcon("🚀");
    type("text");
    session.flush();
    calls[0].settle(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(session.status).toBe("saving");
    calls[1].settle(false);
    await vi.runAllTimersAsync();
    expect(session.status).toBe("error");
  });
});

describe("when the stored content changes", () => {
  it("takes a synced document when nothing local is pending, without counting it as an edit", () => {
    const { session, calls, editor, store } = open();
    store(written("from elsewhere"));
    expect(editor.replaced).toEqual([[paragraph("from elsewhere")]]);
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    session.flush();
    expect(calls).toHaveLength(0);
  });

  it("keeps local typing over a synced document and saves it after the pause", () => {
    const { calls, editor, type, store } = open();
    type("mine");
    store(written("theirs"));
    expect(editor.replaced).toEqual([]);
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    expect(calls.map((call) => call.patch)).toEqual([{ content: written("mine") }]);
  });

  it.each([
    ["a newer version's document", JSON.stringify({ v: 1, blocks: [{ type: "image" }] })],
    ["a document this version cannot read", JSON.stringify({ v: 2, blocks: [] })],
  ])("turns read-only for good on %s, handing unsaved edits elsewhere", (_label, newer) => {
    const { session, calls, kept, editor, type, store } = open();
    type("unsaved");
    store(newer);
    expect(session.mode).toBe("read-only");
    expect(editor.locked).toBe(true);
    expect(kept).toEqual([[written("unsaved"), "Notes"]]);
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    session.flush();
    session.close();
    expect(calls).toHaveLength(0);
    // A later readable document does not make it editable again.
    store(written("readable again"));
    expect(session.mode).toBe("read-only");
    expect(editor.replaced).toEqual([]);
  });

  it("has nothing to hand over when the newer document finds no unsaved edits", () => {
    const { session, kept, store } = open();
    store(JSON.stringify({ v: 2, blocks: [] }));
    expect(session.mode).toBe("read-only");
    expect(kept).toEqual([]);
  });

  it.each([
    ["unreadable", "{", "unreadable"],
    ["newer", JSON.stringify({ v: 1, blocks: [{ type: "table" }] }), "newer"],
  ])("never writes content that opened %s", (_label, content, mode) => {
    const { session, calls } = open(content);
    expect(session.mode).toBe(mode);
    session.editContent();
    vi.advanceTimersByTime(SAVE_DELAY_MS);
    session.editTitle("Still renamable");
    session.flush();
    expect(calls.map((call) => call.patch)).toEqual([{ title: "Still renamable" }]);
  });
});
