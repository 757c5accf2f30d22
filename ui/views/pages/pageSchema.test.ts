// @vitest-environment happy-dom
import { BlockNoteEditor } from "@blocknote/core";
import { describe, expect, it } from "vitest";
import { openPageDocument, writePageDocument } from "../../domain/pageDocument";
import { pageSchema } from "./pageSchema";

type Blocks = (typeof pageSchema.PartialBlock)[];

/** What a user can make with the page editor: every block type, nested, styled and linked. */
const MADE_BY_HAND: Blocks = [
  { type: "heading", props: { level: 2 }, content: "Plan" },
  {
    type: "paragraph",
    props: { textAlignment: "center", textColor: "red" },
    content: [
      { type: "text", text: "bold ", styles: { bold: true, italic: true, underline: true } },
      { type: "text", text: "code", styles: { code: true } },
      { type: "link", href: "tallyfern://page/p1", content: "a page" },
      { type: "text", text: " and ", styles: { backgroundColor: "yellow", strike: true } },
      { type: "link", href: "https://example.com", content: "the web" },
    ],
  },
  { type: "quote", content: "Said once" },
  {
    type: "bulletListItem",
    content: "outer",
    children: [{ type: "bulletListItem", content: "inner" }],
  },
  { type: "numberedListItem", props: { start: 3 }, content: "three" },
  { type: "checkListItem", props: { checked: true }, content: "done" },
  { type: "toggleListItem", content: "more", children: [{ type: "paragraph", content: "hid" }] },
  { type: "heading", props: { level: 3, isToggleable: true }, content: "Fold" },
  { type: "codeBlock", props: { language: "js" }, content: "const a = 1;\nconst b = 2;" },
  { type: "divider" },
];

function editorWith(blocks: Blocks) {
  const editor = BlockNoteEditor.create({ schema: pageSchema });
  editor.replaceBlocks(editor.document, blocks);
  return editor;
}

describe("documents the page editor makes", () => {
  it("pass the check and read back into the same document", () => {
    const written = writePageDocument(editorWith(MADE_BY_HAND).document);
    const opened = openPageDocument(written);
    expect(opened).toMatchObject({ kind: "editable" });
    if (opened.kind !== "editable") return;
    expect(opened.blocks.map((block) => block.type)).toEqual(
      MADE_BY_HAND.map((block) => block.type),
    );

    const reopened = editorWith(opened.blocks as unknown as Blocks);
    expect(writePageDocument(reopened.document)).toBe(written);
  });

  it("keep a stored alias as it is until the user picks a language", () => {
    const written = writePageDocument(editorWith(MADE_BY_HAND).document);
    expect(written).toContain('"language":"js"');
  });

  it("store the editor's empty page as no blocks", () => {
    const editor = BlockNoteEditor.create({ schema: pageSchema });
    expect(writePageDocument(editor.document)).toBe('{"v":1,"blocks":[]}');
  });
});
