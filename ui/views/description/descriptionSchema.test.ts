// @vitest-environment happy-dom
import { BlockNoteEditor } from "@blocknote/core";
import { describe, expect, it } from "vitest";
import { isValidLinkTarget } from "../links/linkValidity";
import {
  descriptionSchema,
  editorMarkdown,
  loadMarkdown,
  normalizeMarkdown,
  type DescriptionEditorInstance,
} from "./descriptionSchema";

function editorWith(markdown: string): DescriptionEditorInstance {
  const editor = BlockNoteEditor.create({
    schema: descriptionSchema,
    links: { isValidLink: isValidLinkTarget },
  }) as DescriptionEditorInstance;
  loadMarkdown(editor, markdown);
  return editor;
}

describe("the Markdown the description editor reports", () => {
  it.each([
    ["", ""],
    ["   \n\t", ""],
    ["\u00a0 \u00a0", ""],
    ["&nbsp;&nbsp;\n", ""],
    ["text\n\n", "text"],
    ["  indented  ", "  indented"],
  ])("%j gives %j", (exported, expected) => {
    expect(normalizeMarkdown(exported)).toBe(expected);
  });

  it("reads rich text and writes it back", () => {
    const markdown =
      "## Plan\n\n* one\n\n1. first\n\n* [x] done\n\n> quoted\n\n**bold** [Trip](tallyfern://page/p1)";
    expect(editorMarkdown(editorWith(markdown))).toBe(markdown);
    // A fence without a language comes back marked as plain text.
    expect(editorMarkdown(editorWith("```\ncode\n```"))).toBe("```text\ncode\n```");
  });

  it("keeps headings to three levels and leaves out blocks a description cannot hold", () => {
    const editor = editorWith(
      "#### Deep\n\n![photo](https://example.com/a.png)\n\n| a | b |\n|---|---|\n| 1 | 2 |",
    );
    const types = editor.document.map((block) => block.type);
    expect(types).not.toContain("image");
    expect(types).not.toContain("table");
    expect(editor.document[0]).toMatchObject({ type: "heading", props: { level: 3 } });
  });

  it("leaves the document alone for a blank text", () => {
    const editor = editorWith("  \n ");
    expect(editor.document).toHaveLength(1);
    expect(editorMarkdown(editor)).toBe("");
  });

  it("drops a link whose scheme the editors refuse", () => {
    expect(editorMarkdown(editorWith("[run](javascript:alert(1)) [ok](https://example.com)"))).toBe(
      "run [ok](https://example.com)",
    );
  });
});
