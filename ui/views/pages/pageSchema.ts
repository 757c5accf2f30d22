// The block editor's schema for pages: the block types the page document
// allows, with the code block's language drawn as a button that opens the
// searchable language menu.
import {
  BlockNoteSchema,
  createBulletListItemBlockSpec,
  createCheckListItemBlockSpec,
  createBlockSpec,
  createCodeBlockSpec,
  createDividerBlockSpec,
  createHeadingBlockSpec,
  createNumberedListItemBlockSpec,
  createParagraphBlockSpec,
  createQuoteBlockSpec,
  createToggleListItemBlockSpec,
  type BlockNoteEditor,
} from "@blocknote/core";
import { CODE_LANGUAGES, readCodeLanguage } from "./codeLanguages";
import { openLanguageMenu } from "./languageMenuState";

const CHEVRON =
  '<svg class="icon" width="12" height="12" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false"><path d="M6 9l6 6 6-6"/></svg>';

function languageButton(
  block: { id: string; props: { language: string } },
  editor: BlockNoteEditor<any, any, any>, // eslint-disable-line @typescript-eslint/no-explicit-any
): HTMLElement {
  const language = readCodeLanguage(block.props.language);
  const bar = document.createElement("div");
  bar.className = "code-language-bar";
  bar.contentEditable = "false";
  const button = document.createElement("button");
  button.type = "button";
  button.className = "code-language";
  button.setAttribute("aria-label", `Code language: ${language.name}`);
  button.disabled = !editor.isEditable;
  const name = document.createElement("span");
  name.textContent = language.name;
  button.append(name);
  button.insertAdjacentHTML("beforeend", CHEVRON);
  // The editor must see neither the press (it would move the cursor) nor the keys.
  button.addEventListener("mousedown", (event) => {
    event.preventDefault();
    event.stopPropagation();
  });
  button.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") event.stopPropagation();
  });
  button.addEventListener("click", () => {
    if (!editor.isEditable) return;
    openLanguageMenu({
      anchor: button,
      current: language.id,
      choose: (id) => {
        try {
          editor.updateBlock(block.id, { props: { language: id } });
        } catch {
          // The block went away meanwhile: nothing to update.
        }
      },
      returnFocus: () => editor.focus(),
    });
  });
  bar.append(button);
  return bar;
}

function pageCodeBlockSpec() {
  const base = createCodeBlockSpec({
    defaultLanguage: "text",
    supportedLanguages: Object.fromEntries(
      CODE_LANGUAGES.map(({ id, name, aliases }) => [id, { name, aliases: [...aliases] }]),
    ),
  });
  const { meta, parse, parseContent } = base.implementation;
  return createBlockSpec(
    base.config,
    {
      meta,
      parse,
      parseContent,
      render: (block, editor) => {
        const pre = document.createElement("pre");
        const code = document.createElement("code");
        pre.append(code);
        const dom = document.createDocumentFragment();
        dom.append(languageButton(block, editor), pre);
        return { dom, contentDOM: code };
      },
      toExternalHTML: (block) => {
        const pre = document.createElement("pre");
        const code = document.createElement("code");
        const language = readCodeLanguage(block.props.language).id;
        code.className = `language-${language}`;
        code.dataset.language = language;
        pre.append(code);
        return { dom: pre, contentDOM: code };
      },
    },
    base.extensions,
  )();
}

/** Check list items whose box is named, for screen readers. */
function pageCheckListItemSpec() {
  const spec = createCheckListItemBlockSpec();
  type Render = NonNullable<typeof spec.implementation.render>;
  const draw = spec.implementation.render as (
    this: unknown,
    ...args: Parameters<Render>
  ) => ReturnType<Render>;
  spec.implementation.render = function (...args) {
    const drawn = draw.apply(this, args);
    drawn.dom.querySelector("input[type=checkbox]")?.setAttribute("aria-label", "Done");
    return drawn;
  };
  return spec;
}

export const pageSchema = BlockNoteSchema.create({
  blockSpecs: {
    paragraph: createParagraphBlockSpec(),
    heading: createHeadingBlockSpec({ levels: [1, 2, 3] }),
    quote: createQuoteBlockSpec(),
    bulletListItem: createBulletListItemBlockSpec(),
    numberedListItem: createNumberedListItemBlockSpec(),
    checkListItem: pageCheckListItemSpec(),
    toggleListItem: createToggleListItemBlockSpec(),
    codeBlock: pageCodeBlockSpec(),
    divider: createDividerBlockSpec(),
  },
});

export type PageEditorInstance = typeof pageSchema.BlockNoteEditor;
