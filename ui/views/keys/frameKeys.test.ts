import { describe, expect, it } from "vitest";
import { FRAME_KEY_ACTIONS, shortcutFor, startsChord, type ShortcutContext } from "./frameKeys";
import type { KeyPress } from "./keyPress";

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
  key,
  repeat: false,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  defaultPrevented: false,
  ...extra,
});

const context = (extra: Partial<ShortcutContext> = {}): ShortcutContext => ({
  platform: "other",
  pickerOpen: false,
  menuOpen: false,
  confirmOpen: false,
  dialogOpen: false,
  editorOpen: false,
  dragging: false,
  typing: false,
  listLength: 3,
  selection: 0,
  ...extra,
});

describe("Escape", () => {
  it.each<[string, Partial<ShortcutContext>, Partial<KeyPress>, unknown]>([
    ["a picker closes itself", { pickerOpen: true, menuOpen: true }, {}, null],
    [
      "a menu before a confirmation",
      { menuOpen: true, confirmOpen: true },
      {},
      { type: "close-menu" },
    ],
    ["a confirmation", { confirmOpen: true }, {}, { type: "close-confirm" }],
    ["a dialog", { dialogOpen: true }, {}, { type: "close-dialog" }],
    ["something already handled it", {}, { defaultPrevented: true }, null],
    ["the editor", { editorOpen: true }, {}, { type: "close-editor" }],
    ["otherwise the focus goes", {}, {}, { type: "blur" }],
    ["even while typing", { typing: true }, {}, { type: "blur" }],
  ])("%s", (_, open, extra, action) => {
    expect(shortcutFor(press("Escape", extra), context(open))).toEqual(action);
  });
});

describe("history keys", () => {
  it.each<[string, ShortcutContext["platform"], Partial<KeyPress>, -1 | 1 | null]>([
    ["[", "mac", { metaKey: true }, -1],
    ["]", "mac", { metaKey: true }, 1],
    ["[", "mac", { ctrlKey: true }, null],
    ["[", "mac", { metaKey: true, ctrlKey: true }, null],
    ["[", "other", { ctrlKey: true }, -1],
    ["]", "other", { ctrlKey: true }, 1],
    ["ArrowLeft", "other", { altKey: true }, -1],
    ["ArrowRight", "other", { altKey: true }, 1],
    ["ArrowLeft", "mac", { altKey: true }, null],
    ["[", "other", { metaKey: true }, null],
  ])("%s with %s modifiers %j", (key, platform, modifiers, step) => {
    const action = shortcutFor(press(key, modifiers), context({ platform }));
    expect(action).toEqual(step === null ? null : { type: "history", step });
  });

  it("is ignored while typing or with a dialog open", () => {
    const back = press("[", { ctrlKey: true });
    expect(shortcutFor(back, context({ typing: true }))).toBeNull();
    expect(shortcutFor(back, context({ dialogOpen: true }))).toBeNull();
  });
});

describe("text size keys", () => {
  it.each<[string, ShortcutContext["platform"], Partial<KeyPress>, string | null]>([
    ["=", "mac", { metaKey: true }, "larger"],
    ["+", "other", { ctrlKey: true }, "larger"],
    ["-", "other", { ctrlKey: true }, "smaller"],
    ["_", "mac", { metaKey: true }, "smaller"],
    ["0", "other", { ctrlKey: true }, "reset"],
    ["=", "other", { ctrlKey: true, altKey: true }, null],
    ["=", "mac", { ctrlKey: true }, null],
  ])("%s on %s with %j", (key, platform, modifiers, step) => {
    const action = shortcutFor(press(key, modifiers), context({ platform, typing: true }));
    expect(action).toEqual(step === null ? null : { type: "text-size", step });
  });
});

describe("list keys", () => {
  it.each<[string, number, unknown]>([
    ["j", 0, { type: "select", index: 1 }],
    ["ArrowDown", 2, { type: "select", index: 2 }],
    ["k", 2, { type: "select", index: 1 }],
    ["ArrowUp", 0, { type: "select", index: 0 }],
    ["k", 9, { type: "select", index: 1 }],
    ["e", 1, { type: "edit" }],
    ["x", 1, { type: "complete" }],
    ["q", 0, { type: "focus-quick-add" }],
  ])("%s from row %s", (key, selection, action) => {
    expect(shortcutFor(press(key), context({ selection }))).toEqual(action);
  });

  it.each<[string, Partial<ShortcutContext>, Partial<KeyPress>]>([
    ["typing types the letter", { typing: true }, {}],
    ["a dialog is open", { dialogOpen: true }, {}],
    ["a menu is open", { menuOpen: true }, {}],
    ["something is being dragged", { dragging: true }, {}],
    ["the key repeats", {}, { repeat: true }],
    ["a modifier is held", {}, { ctrlKey: true }],
  ])("do nothing when %s", (_, open, extra) => {
    expect(shortcutFor(press("q", extra), context(open))).toBeNull();
    expect(shortcutFor(press("x", extra), context(open))).toBeNull();
  });

  it("move nothing in an empty list, but q still focuses quick add", () => {
    expect(shortcutFor(press("j"), context({ listLength: 0 }))).toBeNull();
    expect(shortcutFor(press("x"), context({ listLength: 0 }))).toBeNull();
    expect(shortcutFor(press("q"), context({ listLength: 0 }))).toEqual({
      type: "focus-quick-add",
    });
  });
});

describe("undo, search, the sheet and the jumps", () => {
  const ctrl = { ctrlKey: true };
  const meta = { metaKey: true };
  it.each<[string, string, Partial<KeyPress>, Partial<ShortcutContext>, unknown]>([
    ["Ctrl+Z undoes", "z", ctrl, {}, { type: "undo" }],
    ["Cmd+Z undoes on a Mac", "z", meta, { platform: "mac" }, { type: "undo" }],
    ["Cmd+Z is nothing elsewhere", "z", meta, {}, null],
    ["Ctrl+Shift+Z is not undo", "Z", ctrl, {}, null],
    ["Ctrl+Z in a text field is the field's", "z", ctrl, { typing: true }, null],
    ["Ctrl+Z with the editor open is the editor's", "z", ctrl, { editorOpen: true }, null],
    ["Ctrl+K searches", "k", ctrl, {}, { type: "search" }],
    ["Ctrl+K searches from a text field", "k", ctrl, { typing: true }, { type: "search" }],
    ["Ctrl+K waits for a dialog", "k", ctrl, { dialogOpen: true }, null],
    ["? opens the sheet", "?", {}, {}, { type: "shortcuts" }],
    ["? in a text field is a letter", "?", {}, { typing: true }, null],
    ["i after g goes to the Inbox", "i", {}, { prefix: "g" }, { type: "go", view: "inbox" }],
    ["t after g goes to Today", "t", {}, { prefix: "g" }, { type: "go", view: "today" }],
    ["u after g goes to Upcoming", "u", {}, { prefix: "g" }, { type: "go", view: "upcoming" }],
    ["i alone is nothing", "i", {}, {}, null],
    ["j after g still moves", "j", {}, { prefix: "g" }, { type: "select", index: 1 }],
  ])("%s", (_, key, extra, open, action) => {
    expect(shortcutFor(press(key, extra), context(open))).toEqual(action);
  });

  it("starts a chord only with a plain g", () => {
    expect(startsChord(FRAME_KEY_ACTIONS, press("g"), context())).toBe(true);
    expect(startsChord(FRAME_KEY_ACTIONS, press("g"), context({ typing: true }))).toBe(false);
    expect(startsChord(FRAME_KEY_ACTIONS, press("g", { ctrlKey: true }), context())).toBe(false);
    expect(startsChord(FRAME_KEY_ACTIONS, press("h"), context())).toBe(false);
  });
});
