// The rich-text editor of a task description, on BlockNote. It is loaded on
// first use (see LazyDescriptionEditor); it reports Markdown and never writes
// to the store or opens a link by itself.
import "@blocknote/mantine/style.css";
import "./descriptionEditor.css";
import { filterSuggestionItems, type SuggestionMenuOptions } from "@blocknote/core/extensions";
import { en } from "@blocknote/core/locales";
import { BlockNoteView } from "@blocknote/mantine";
import {
  DeleteLinkButton,
  EditLinkButton,
  getDefaultReactSlashMenuItems,
  LinkToolbar,
  LinkToolbarController,
  SuggestionMenuController,
  useComponentsContext,
  useCreateBlockNote,
  type LinkToolbarProps,
} from "@blocknote/react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { isValidLinkTarget } from "../links/linkValidity";
import type { DescriptionEditorProps } from "./descriptionEditorProps";
import {
  descriptionSchema,
  editorMarkdown,
  loadMarkdown,
  type DescriptionEditorInstance,
} from "./descriptionSchema";
import { useDocumentTheme } from "../theme/useDocumentTheme";

function OpenLinkIcon() {
  return (
    <svg
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.7"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M14 4h6v6M20 4l-9 9M18 14v5a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h5" />
    </svg>
  );
}

function DescriptionLinkToolbar(props: LinkToolbarProps & { onOpenLink: (url: string) => void }) {
  const Components = useComponentsContext();
  if (!Components) return null;
  return (
    <LinkToolbar {...props}>
      <EditLinkButton
        url={props.url}
        text={props.text}
        range={props.range}
        setToolbarOpen={props.setToolbarOpen}
        setToolbarPositionFrozen={props.setToolbarPositionFrozen}
      />
      <Components.LinkToolbar.Button
        className="bn-button"
        label="Open link"
        mainTooltip="Open link"
        isSelected={false}
        onClick={() => props.onOpenLink(props.url)}
        icon={<OpenLinkIcon />}
      />
      <DeleteLinkButton range={props.range} setToolbarOpen={props.setToolbarOpen} />
    </LinkToolbar>
  );
}

/** "/" opens the menu only where a word starts, so typing an address leaves it shut. */
const atWordStart: NonNullable<SuggestionMenuOptions["shouldOpen"]> = (transaction) => {
  const { $from } = transaction.selection;
  if ($from.parentOffset === 0) return true;
  return /\s/.test(
    $from.parent.textBetween($from.parentOffset - 1, $from.parentOffset, "\n", "\n"),
  );
};

/** Inserts a link at the cursor, with a space on each side where needed. */
function insertLinkAtCursor(editor: DescriptionEditorInstance, href: string, text: string) {
  const { selection, doc } = editor.prosemirrorState;
  const from = selection.from;
  const before = from > 0 ? doc.textBetween(from - 1, from, "\n", "\n") : "";
  editor.insertInlineContent([
    ...(before !== "" && !/\s/.test(before) ? [" "] : []),
    { type: "link", href, content: text },
    " ",
  ]);
}

export default function DescriptionEditor({
  initial,
  placeholder,
  ariaLabel,
  labelledBy,
  onReady,
  onChange,
  onOpenLink,
  onSubmit,
}: DescriptionEditorProps) {
  // The newest callbacks, read when the editor calls back.
  const callbacks = useRef({ onReady, onChange, onOpenLink, onSubmit });
  useEffect(() => {
    callbacks.current = { onReady, onChange, onOpenLink, onSubmit };
  });
  const [placeholderText] = useState(placeholder);
  // The text area itself is named too, by the same words as its group or by the field's label.
  const [textAreaName] = useState((): Record<string, string> => {
    if (ariaLabel) return { "aria-label": ariaLabel };
    return labelledBy ? { "aria-labelledby": labelledBy } : {};
  });
  const editor = useCreateBlockNote(
    {
      schema: descriptionSchema,
      domAttributes: { editor: textAreaName },
      dictionary: {
        ...en,
        placeholders: {
          ...en.placeholders,
          default: placeholderText,
          emptyDocument: placeholderText,
        },
      },
      links: {
        isValidLink: isValidLinkTarget,
        onClick: (event, _editor) => {
          if (!(event.metaKey || event.ctrlKey)) return false;
          const anchor = (event.target as Element | null)?.closest?.("a[href]");
          if (anchor) callbacks.current.onOpenLink(anchor.getAttribute("href") ?? "");
          return true;
        },
      },
    },
    [],
  ) as DescriptionEditorInstance;
  const theme = useDocumentTheme();
  const hadFocus = useRef(false);
  const loaded = useRef<string | null>(null);

  useEffect(() => {
    if (loaded.current === null) {
      loadMarkdown(editor, initial);
      loaded.current = editorMarkdown(editor);
      callbacks.current.onReady(
        {
          insertLink: (href, text) => {
            if (!hadFocus.current) {
              const blocks = editor.document;
              editor.setTextCursorPosition(blocks[blocks.length - 1], "end");
            }
            editor.focus();
            insertLinkAtCursor(editor, href, text);
          },
          type: (text) => {
            editor.focus();
            editor.pasteText(text);
          },
          focus: () => editor.focus(),
        },
        loaded.current,
      );
    }
    let last = loaded.current;
    return editor.onChange(() => {
      const markdown = editorMarkdown(editor);
      if (markdown === last) return;
      last = markdown;
      callbacks.current.onChange(markdown);
    });
    // The initial text is read once: later values are the editor's own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editor]);

  // Drawn again only when the theme or the label changes: the callbacks are read
  // through the ref, so the form around it re-rendering on every keystroke costs nothing here.
  return useMemo(
    () => (
      <div
        className="desc-editor"
        data-desc-editor=""
        data-no-shortcuts=""
        role={ariaLabel ? "group" : undefined}
        aria-label={ariaLabel}
        onKeyDownCapture={(event: KeyboardEvent) => {
          if (event.key !== "Enter" || !(event.metaKey || event.ctrlKey)) return;
          if (event.shiftKey || event.altKey) return;
          event.preventDefault();
          event.stopPropagation();
          callbacks.current.onSubmit();
        }}
        onFocusCapture={() => {
          hadFocus.current = true;
        }}
      >
        <BlockNoteView
          editor={editor}
          theme={theme}
          slashMenu={false}
          sideMenu={false}
          emojiPicker={false}
          linkToolbar={false}
          filePanel={false}
          tableHandles={false}
        >
          <SuggestionMenuController
            triggerCharacter="/"
            shouldOpen={atWordStart}
            getItems={async (query) =>
              filterSuggestionItems(
                getDefaultReactSlashMenuItems(editor).filter(
                  (item) => (item as { key?: string }).key !== "emoji",
                ),
                query,
              )
            }
          />
          <LinkToolbarController
            linkToolbar={(props) => (
              <DescriptionLinkToolbar
                {...props}
                onOpenLink={(url) => callbacks.current.onOpenLink(url)}
              />
            )}
          />
        </BlockNoteView>
      </div>
    ),
    [editor, theme, ariaLabel],
  );
}
