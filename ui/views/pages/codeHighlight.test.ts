// @vitest-environment happy-dom
import { BlockNoteEditor } from "@blocknote/core";
import { afterEach, describe, expect, it, vi } from "vitest";
import { codeHighlightExtension } from "./codeHighlight";
import { codeHighlighter } from "./highlighter";
import { pageSchema } from "./pageSchema";

type Editor = typeof pageSchema.BlockNoteEditor;

let editor: Editor | undefined;
afterEach(() => {
  editor?.unmount();
  editor = undefined;
  vi.restoreAllMocks();
});

async function mounted(): Promise<Editor> {
  const made = BlockNoteEditor.create({
    schema: pageSchema,
    extensions: [codeHighlightExtension()],
    initialContent: [
      { id: "ts", type: "codeBlock", props: { language: "typescript" }, content: "const a = 1;" },
      { id: "words", type: "paragraph", content: "Plain words" },
      { id: "py", type: "codeBlock", props: { language: "py" }, content: "def f(): pass" },
    ],
  });
  made.mount(document.body.appendChild(document.createElement("div")));
  editor = made;
  await vi.waitFor(() => {
    expect(keywords("ts")).toContain("const");
    expect(keywords("py")).toContain("def");
  });
  return made;
}

function block(id: string): Element {
  return document.querySelector(`[data-id="${id}"] .bn-block-content`)!;
}

/** The words the highlighter coloured as keywords in a block. */
function keywords(id: string): string[] {
  return [...block(id).querySelectorAll("span.shiki")]
    .filter((span) => span.getAttribute("style")?.includes("--code-token-keyword"))
    .map((span) => span.textContent ?? "");
}

/** Types at the end of a block's text, as the keyboard would. */
function typeAtEnd(on: Editor, id: string, text: string) {
  const view = on.prosemirrorView;
  let end = -1;
  view.state.doc.descendants((node, pos) => {
    if (node.isTextblock && end < 0 && view.nodeDOM(pos) === block(id))
      end = pos + node.nodeSize - 1;
    return end < 0;
  });
  view.dispatch(view.state.tr.insertText(text, end));
}

describe("colouring code as it changes", () => {
  it("colours again only the code block a keystroke touched", async () => {
    const on = await mounted();
    const tokenize = vi.spyOn(await codeHighlighter(), "codeToTokens");
    const untouched = block("py").querySelector("span.shiki");

    typeAtEnd(on, "ts", " let b = a;");
    expect(keywords("ts")).toEqual(expect.arrayContaining(["const", "let"]));
    expect(tokenize.mock.calls.map(([code]) => code)).toEqual(["const a = 1; let b = a;"]);
    // The other block keeps its colours, drawn by the same elements.
    expect(block("py").querySelector("span.shiki")).toBe(untouched);

    typeAtEnd(on, "words", " more");
    expect(tokenize).toHaveBeenCalledTimes(1);
  });

  it("takes the colours of code it has seen from memory, and follows a change of language", async () => {
    const on = await mounted();
    const before = keywords("py");
    const tokenize = vi.spyOn(await codeHighlighter(), "codeToTokens");

    typeAtEnd(on, "py", " ");
    on.undo();
    expect(keywords("py")).toEqual(before);
    expect(tokenize).toHaveBeenCalledTimes(1);

    on.updateBlock("ts", { props: { language: "text" } });
    expect(keywords("ts")).toEqual([]);
    expect(block("ts").querySelector("span.shiki")).toBeNull();
  });
});
