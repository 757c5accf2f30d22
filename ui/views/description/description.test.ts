import { describe, expect, it } from "vitest";
import { seededRandom } from "../../domain/testing/random";
import { buildState } from "../../domain/testing/states";
import { recognizeLinks, type TextPiece } from "./linkRecognition";
import { markdownToPlainText } from "./plainText";
import { descriptionLinks, descriptionPreview, previewParts, urlLabel } from "./previewParts";

const PAGE = "tallyfern://page/p1";

describe("Markdown to plain text", () => {
  it.each([
    ["# Heading\nbody", "Heading body"],
    ["###### six\n####### seven", "six ####### seven"],
    ["> quoted\n>  twice", "quoted twice"],
    ["- item\n* [ ] open\n+ [x] done\n- [X] Done", "item open done Done"],
    ["1. one\n22) two\n1234567890. ten digits", "one two 1234567890. ten digits"],
    ["a\n---\n* * *\n___\nb", "a b"],
    ["a\n--\nb", "a -- b"],
    ["a\r\nb", "a b"],
    ["**bold** and __strong__", "bold and strong"],
    ["** not bold **", "** not bold **"],
    ["snake__case__name", "snake__case__name"],
    ["~~gone~~", "gone"],
    ["*it* _it_ a*b*c 2*3*4", "it it a*b*c 2*3*4"],
    ["file_name_here and _x_", "file_name_here and x"],
    ["`code` and ``two``", "code and two"],
    ["**`both`**", "both"],
    ["\\*not italic\\* \\_x\\_ \\\\", "*not italic* _x_ \\"],
    ["\\# not a heading", "# not a heading"],
    ["![alt text](https://example.com/a.png)", "alt text"],
    ['![alt](a.png "title")', "alt"],
    ["[site](https://example.com)", "site"],
    ["[https://example.com](https://example.com)", "https://example.com"],
    ["[](https://example.com)", "https://example.com"],
    [`[Old title](${PAGE})`, PAGE],
    ["<https://example.com/x>", "https://example.com/x"],
    ["<MAILTO:a@example.com>", "MAILTO:a@example.com"],
    ["<ftp://example.com>", "<ftp://example.com>"],
    ["```\n**kept** as is\n```\nafter", "**kept** as is after"],
    ["~~~\n# not a heading\n~~~", "# not a heading"],
    ["  spaced   out  \n\n  ", "spaced out"],
    ["\ue000 private \ue013 use", "\ue000 private \ue013 use"],
  ])("%j reads %j", (markdown, plain) => {
    expect(markdownToPlainText(markdown)).toBe(plain);
  });

  it.each([
    ["[site](https://example.com)", "site https://example.com"],
    ["[](https://example.com)", "https://example.com"],
    [`[Old title](${PAGE})`, PAGE],
    ["[no target]()", "no target"],
  ])("with targets kept, %j reads %j", (markdown, plain) => {
    expect(markdownToPlainText(markdown, true)).toBe(plain);
  });
});

const text = (value: string): TextPiece => ({ kind: "text", text: value });
const url = (href: string): TextPiece => ({ kind: "url", href });
const page = (id: string): TextPiece => ({
  kind: "page",
  href: `tallyfern://page/${id}`,
  pageId: id,
});

describe("link recognition", () => {
  it.each<[unknown, TextPiece[]]>([
    ["", []],
    [42, []],
    ["see https://example.com/a.", [text("see "), url("https://example.com/a"), text(".")]],
    ["(see https://example.com/a).", [text("(see "), url("https://example.com/a"), text(").")]],
    [
      "https://en.wikipedia.org/wiki/Foo_(bar) next",
      [url("https://en.wikipedia.org/wiki/Foo_(bar)"), text(" next")],
    ],
    ["HTTPS://EXAMPLE.COM", [url("HTTPS://EXAMPLE.COM")]],
    ["xhttps://example.com", [text("xhttps://example.com")]],
    ["1https://example.com", [text("1https://example.com")]],
    ["-https://a.b", [text("-"), url("https://a.b")]],
    ["https://.com http://", [text("https://.com http://")]],
    ['"https://a.b/c"', [text('"'), url("https://a.b/c"), text('"')]],
    ["https://a.b/<x>", [url("https://a.b/"), text("<x>")]],
    ["https://a.b/’”", [url("https://a.b/"), text("’”")]],
    ["http://a!!!", [url("http://a"), text("!!!")]],
    ["http://!", [text("http://!")]],
    [`${PAGE}`, [page("p1")]],
    [`go ${PAGE}, then`, [text("go "), page("p1"), text(", then")]],
    [`${PAGE}/more`, [text(`${PAGE}/more`)]],
    [`${PAGE}?x`, [text(`${PAGE}?x`)]],
    [`tallyfern://page/${"a".repeat(64)}`, [page("a".repeat(64))]],
    [`tallyfern://page/${"a".repeat(65)}`, [text(`tallyfern://page/${"a".repeat(65)}`)]],
    ["TALLYFERN://page/p1", [text("TALLYFERN://page/p1")]],
    [`a${PAGE}`, [text(`a${PAGE}`)]],
  ])("%j gives %j", (input, pieces) => {
    expect(recognizeLinks(input)).toEqual(pieces);
  });

  it("leaves a text over 100,000 characters as one piece", () => {
    const long = `https://example.com ${"x".repeat(100_000)}`;
    expect(recognizeLinks(long)).toEqual([text(long)]);
  });

  it("never throws and always covers the whole text", () => {
    const random = seededRandom(11);
    const atoms = [
      "https://",
      "http://",
      "tallyfern://page/",
      "a",
      "Z",
      "9",
      "-",
      "(",
      ")",
      ".",
      ",",
      " ",
      "\n",
      '"',
      "<",
      ">",
      "’",
      "/",
      "?",
      "\u0000",
      "é",
      "😀",
      "www.",
      "x.com",
    ];
    for (let round = 0; round < 2000; round++) {
      let input = "";
      const length = random.int(30);
      for (let i = 0; i < length; i++) input += random.pick(atoms);
      const pieces = recognizeLinks(input);
      expect(
        pieces.map((piece) => (piece.kind === "text" ? piece.text : piece.href)).join(""),
      ).toBe(input);
      for (const piece of pieces) {
        if (piece.kind === "text") expect(piece.text).not.toBe("");
        if (piece.kind === "url") expect(piece.href).toMatch(/^https?:\/\/[A-Za-z0-9]/i);
        if (piece.kind === "page") expect(piece.href).toBe(`tallyfern://page/${piece.pageId}`);
      }
    }
  });
});

describe("preview parts", () => {
  const state = buildState({
    pages: [
      { id: "p1", title: "  Trip plan ", icon: "🧳" },
      { id: "p2", title: "Old", deleted: true },
    ],
  });

  it.each([
    ["https://www.example.com/", "example.com"],
    ["https://example.com:8080/a/b/?q=1#top", "example.com:8080/a/b"],
    ["https://example.com/" + "x".repeat(50), "example.com/" + "x".repeat(27) + "…"],
  ])("labels %j as %j", (href, label) => {
    expect(urlLabel(href)).toBe(label);
  });

  it("shows a bold word and a page link as the word and a chip with the page's current title", () => {
    expect(descriptionPreview(`**Pack** [old text](${PAGE})`, state)).toEqual([
      { kind: "text", text: "Pack " },
      { kind: "page", href: PAGE, pageId: "p1", label: "Trip plan", icon: "🧳", exists: true },
    ]);
  });

  it("shows a deleted page's link as written, marked missing", () => {
    expect(descriptionPreview("tallyfern://page/p2", state)).toEqual([
      {
        kind: "page",
        href: "tallyfern://page/p2",
        pageId: "p2",
        label: "tallyfern://page/p2",
        icon: null,
        exists: false,
      },
    ]);
  });

  it("previews a link whose text differs as the text, while the links list the address", () => {
    const description =
      "[the docs](https://example.com/docs) and https://a.org twice https://a.org";
    expect(descriptionPreview(description, state)).toEqual([
      { kind: "text", text: "the docs and " },
      { kind: "url", href: "https://a.org", label: "a.org" },
      { kind: "text", text: " twice " },
      { kind: "url", href: "https://a.org", label: "a.org" },
    ]);
    expect(descriptionLinks(description, state)).toEqual([
      { kind: "url", href: "https://example.com/docs", label: "example.com/docs" },
      { kind: "url", href: "https://a.org", label: "a.org" },
    ]);
  });

  it("stops collecting once the budget is spent", () => {
    const parts = previewParts(`${"word ".repeat(100)}https://late.example.com`, state, 300);
    expect(parts).toEqual([{ kind: "text", text: "word ".repeat(60).trimEnd() }]);
    expect(previewParts("ab https://x.org cd", state, 4)).toEqual([
      { kind: "text", text: "ab " },
      { kind: "url", href: "https://x.org", label: "x.org" },
    ]);
  });

  it("shows nothing for an empty or non-text description, and a long one without links", () => {
    expect(descriptionPreview("", state)).toEqual([]);
    expect(descriptionPreview(undefined, state)).toEqual([]);
    const long = `https://example.com ${"x ".repeat(60_000)}`;
    expect(descriptionPreview(long, state)[0]).toEqual({
      kind: "text",
      text: long.slice(0, 300).trimEnd(),
    });
  });
});
