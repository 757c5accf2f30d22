import { describe, expect, it } from "vitest";
import {
  canonicalPageContent,
  documentProblems,
  openPageDocument,
  PAGE_BLOCK_TYPES,
  readPageDocument,
  samePageContent,
  pageDocumentWriter,
  writePageDocument,
} from "./pageDocument";

const text = (value: string, styles?: Record<string, unknown>) => ({
  type: "text",
  text: value,
  ...(styles ? { styles } : {}),
});
const doc = (...blocks: unknown[]) => JSON.stringify({ v: 1, blocks });
const paragraph = (content: unknown = [text("hello")], extra: object = {}) => ({
  id: "b1",
  type: "paragraph",
  props: { textColor: "default", backgroundColor: "default", textAlignment: "left" },
  content,
  children: [],
  ...extra,
});

/** One block of every type this version writes, with every property set. */
const EVERY_TYPE = [
  paragraph([text("bold", { bold: true, textColor: "red" }), "bare"]),
  {
    id: "h",
    type: "heading",
    props: { level: 3, isToggleable: true, textAlignment: "center" },
    content: [text("Heading")],
    children: [paragraph([text("inside")], { id: "h1" })],
  },
  { id: "q", type: "quote", props: { textColor: "blue", backgroundColor: "gray" }, content: [] },
  { id: "bl", type: "bulletListItem", props: { textAlignment: "justify" }, content: "plain text" },
  { id: "nl", type: "numberedListItem", props: { start: 4 }, content: [text("four")] },
  { id: "cl", type: "checkListItem", props: { checked: true }, content: [text("done")] },
  { id: "tl", type: "toggleListItem", props: {}, content: [text("more")], children: [] },
  { id: "c", type: "codeBlock", props: { language: "js" }, content: [text("let a = 1;")] },
  { id: "d", type: "divider", props: {}, content: [], children: [] },
  {
    id: "l",
    type: "paragraph",
    content: [
      { type: "link", href: "tallyfern://page/p1", content: [text("a page"), "and more"] },
      { type: "link", href: "https://example.com", content: "plain" },
      { type: "link", href: "https://example.com" },
    ],
  },
];

describe("reading a page document", () => {
  it.each<[string, unknown, "empty" | "unreadable" | "newer" | "editable"]>([
    ["missing content", undefined, "empty"],
    ["null content", null, "empty"],
    ["empty text", "", "empty"],
    ["the empty document", doc(), "empty"],
    ["extra members are ignored", JSON.stringify({ v: 1, blocks: [], title: "x" }), "empty"],
    ["not JSON", "{v:1", "unreadable"],
    ["an array", "[]", "unreadable"],
    ["JSON null", "null", "unreadable"],
    ["a number", "1", "unreadable"],
    ["no version", JSON.stringify({ blocks: [] }), "unreadable"],
    ["version 2", JSON.stringify({ v: 2, blocks: [] }), "unreadable"],
    ["version as text", JSON.stringify({ v: "1", blocks: [] }), "unreadable"],
    ["blocks not a list", JSON.stringify({ v: 1, blocks: {} }), "unreadable"],
    ["a number instead of text", 42, "unreadable"],
    ["every allowed block type", doc(...EVERY_TYPE), "editable"],
    ["nested children", doc(paragraph(undefined, { children: [paragraph()] })), "editable"],
    ["an image block", doc({ id: "i", type: "image", props: { url: "x" } }), "newer"],
    ["a table", doc({ id: "t", type: "table", content: { type: "tableContent" } }), "newer"],
    ["an unknown property", doc(paragraph(undefined, { props: { width: 3 } })), "newer"],
    ["an unknown block member", doc(paragraph(undefined, { comments: [] })), "newer"],
    ["heading level 4", doc({ type: "heading", props: { level: 4 } }), "newer"],
    ["a start that is text", doc({ type: "numberedListItem", props: { start: "2" } }), "newer"],
    ["checked as text", doc({ type: "checkListItem", props: { checked: "yes" } }), "newer"],
    ["alignment unknown", doc({ type: "paragraph", props: { textAlignment: "up" } }), "newer"],
    ["quote with alignment", doc({ type: "quote", props: { textAlignment: "left" } }), "newer"],
    ["props a list", doc({ type: "paragraph", props: [] }), "newer"],
    ["divider with content", doc({ type: "divider", content: [text("x")] }), "newer"],
    [
      "a link in a code block",
      doc({ type: "codeBlock", content: [{ type: "link", href: "" }] }),
      "newer",
    ],
    ["a mention", doc(paragraph([{ type: "mention", user: "x" }])), "newer"],
    ["an unknown style", doc(paragraph([text("x", { glow: true })])), "newer"],
    ["text not a string", doc(paragraph([{ type: "text", text: 5 }])), "newer"],
    [
      "a link with a target",
      doc(paragraph([{ type: "link", href: "x", target: "_blank" }])),
      "newer",
    ],
    ["children not a list", doc(paragraph(undefined, { children: {} })), "newer"],
    ["a bad nested block", doc(paragraph(undefined, { children: [{ type: "image" }] })), "newer"],
    ["a block that is text", doc("paragraph"), "newer"],
  ])("%s", (_label, content, expected) => {
    const opened = openPageDocument(content);
    if (expected === "empty") expect(opened).toEqual({ kind: "editable", blocks: [] });
    else expect(opened.kind).toBe(expected);
  });

  it("gathers every failure once, sorted", () => {
    const bad = { type: "image" };
    expect(
      documentProblems([bad, paragraph(undefined, { props: { width: 1 }, children: [bad] })]),
    ).toEqual(['paragraph: unknown property "width"', 'unknown block type "image"']);
  });
});

describe("writing a page document", () => {
  it.each<[string, unknown[], string]>([
    ["no blocks", [], doc()],
    ["one empty paragraph", [paragraph([])], doc()],
    ["one paragraph without content", [{ type: "paragraph", props: { textColor: "red" } }], doc()],
    ["one paragraph with text", [paragraph()], doc(paragraph())],
    [
      "an empty paragraph with a child",
      [paragraph([], { children: [paragraph()] })],
      doc(paragraph([], { children: [paragraph()] })),
    ],
    ["two empty paragraphs", [paragraph([]), paragraph([])], doc(paragraph([]), paragraph([]))],
  ])("%s", (_label, blocks, written) => {
    expect(writePageDocument(blocks)).toBe(written);
  });

  it("reads back every document it writes, equal and passing the check", () => {
    const documents = [[], [paragraph([])], EVERY_TYPE, ...EVERY_TYPE.map((block) => [block])];
    for (const blocks of documents) {
      const written = writePageDocument(blocks);
      const reading = readPageDocument(written);
      expect(reading.readable).toBe(true);
      if (!reading.readable) continue;
      expect(writePageDocument(reading.blocks)).toBe(written);
      expect(documentProblems(reading.blocks)).toEqual([]);
      expect(samePageContent(written, writePageDocument(blocks))).toBe(true);
    }
  });

  it("writes the same text when it keeps each block's text", () => {
    const write = pageDocumentWriter();
    const documents = [[], [paragraph([])], EVERY_TYPE, ...EVERY_TYPE.map((block) => [block])];
    // Twice: the second pass is written from the kept texts.
    for (const blocks of [...documents, ...documents]) {
      expect(write(blocks)).toBe(writePageDocument(blocks));
    }
    const [first, ...rest] = EVERY_TYPE;
    const changed = [{ ...first, content: [text("changed")] }, ...rest];
    expect(write(changed)).toBe(writePageDocument(changed));
    expect(write([paragraph([])])).toBe(doc());
  });

  it("covers every block type the tables allow", () => {
    const written = new Set(EVERY_TYPE.map((block) => block.type));
    expect([...written].sort()).toEqual(Object.keys(PAGE_BLOCK_TYPES).sort());
  });
});

describe("equal contents", () => {
  it.each<[string, string, string, boolean]>([
    ["the same text", "x{", "x{", true],
    ["empty and the empty document", "", doc(), true],
    ["a blank paragraph and the empty document", doc(paragraph([])), doc(), true],
    ["members in another order", JSON.stringify({ blocks: [], v: 1 }), doc(), true],
    ["different text", doc(paragraph()), doc(paragraph([text("bye")])), false],
    ["one unreadable", "{", doc(), false],
    ["both unreadable but different", "{", "[", false],
  ])("%s", (_label, a, b, equal) => {
    expect(samePageContent(a, b)).toBe(equal);
    expect(samePageContent(b, a)).toBe(equal);
    // Equal readable contents share the text this version writes for them.
    const [first, second] = [canonicalPageContent(a), canonicalPageContent(b)];
    if (a !== b) expect(first !== null && first === second).toBe(equal);
  });

  it("writes readable content as this version would, and reads nothing from unreadable", () => {
    expect(canonicalPageContent(JSON.stringify({ blocks: [paragraph()], v: 1, x: 2 }))).toBe(
      writePageDocument([paragraph()]),
    );
    expect(canonicalPageContent("")).toBe(writePageDocument([]));
    expect(canonicalPageContent("{")).toBeNull();
  });
});
