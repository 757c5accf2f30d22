// The block editor of a page, loaded as a chunk of its own the first time a
// page opens. It hands its document to the page's session and takes stored
// documents from it.
import "@blocknote/mantine/style.css";
import { filterSuggestionItems } from "@blocknote/core";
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
import { memo, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTodoStoreInstance } from "../../app/todoHooks";
import { pageDocumentWriter, type PageBlock } from "../../domain/pageDocument";
import { isPageDead } from "../../domain/pageHierarchy";
import { ArrowRightIcon } from "../controls/icons";
import { useLinkOpener } from "../links/linkOpenerContext";
import { isValidLinkTarget } from "../links/linkValidity";
import { readPageUrl } from "../links/pageUrl";
import { BlockPieces } from "./blockPieces";
import { blockWindowExtension } from "./blockWindow";
import { codeHighlightExtension } from "./codeHighlight";
import { LanguageMenuHost } from "./LanguageMenu";
import { closeLanguageMenu } from "./languageMenuState";
import { pageSchema } from "./pageSchema";
import type { PageSession } from "./pageSession";
import { useDocumentTheme } from "../theme/useDocumentTheme";

type PartialBlock = typeof pageSchema.PartialBlock;

export interface PageEditorProps {
  session: PageSession;
  blocks: readonly PageBlock[];
  /** Each change moves the cursor to the start of the first block. */
  focusRequest: number;
  /** Lines typed before the editor was there, written in at the cursor once it is. */
  takeTypedLines?: () => readonly string[];
}

// Drawn again only when its own inputs change: a store update (every save) must not
// re-render a long document.
export default memo(PageEditor);

function PageEditor({ session, blocks, focusRequest, takeTypedLines }: PageEditorProps) {
  // Read when a page address is pasted, not subscribed to.
  const store = useTodoStoreInstance("PageEditor");
  const theme = useDocumentTheme();
  const mode = useSyncExternalStore(session.subscribe, () => session.mode);
  const applying = useRef(false);
  const area = useRef<HTMLDivElement>(null);
  const [pieces] = useState(() => new BlockPieces(blocks));
  // The editor's blocks are new objects only where they changed.
  const [write] = useState(pageDocumentWriter);

  const editor = useCreateBlockNote({
    schema: pageSchema,
    domAttributes: { editor: { "aria-label": "Page content" } },
    initialContent:
      pieces.first.length > 0 ? (pieces.first as unknown as PartialBlock[]) : undefined,
    extensions: [codeHighlightExtension(), blockWindowExtension()],
    // Clicks on links are the frame's to open, for the whole document.
    links: { isValidLink: isValidLinkTarget, onClick: () => false },
    pasteHandler: ({ event, editor, defaultPasteHandler }) => {
      const text = event.clipboardData?.getData("text/plain").trim() ?? "";
      const pageId = readPageUrl(text);
      if (!editor.isEditable || pageId === null) return defaultPasteHandler();
      if (editor.getSelectedText() !== "") editor.createLink(text);
      else {
        const now = store.getSnapshot().state;
        const page = now.pages.get(pageId);
        const title = page && !isPageDead(now, pageId) ? page.title.trim() || "Untitled" : text;
        editor.insertInlineContent([{ type: "link", href: text, content: title }]);
      }
      return true;
    },
  });

  useEffect(() => {
    const detach = session.attachEditor({
      serialize: () => write([...editor.document, ...pieces.rest]),
      replace: (stored) => {
        applying.current = true;
        try {
          const first = pieces.reset(stored);
          const next =
            first.length > 0
              ? (first as unknown as PartialBlock[])
              : [{ type: "paragraph" as const }];
          editor.replaceBlocks(editor.document, next);
        } finally {
          applying.current = false;
        }
      },
      lock: () => {
        editor.isEditable = false;
        closeLanguageMenu();
        for (const button of area.current?.querySelectorAll<HTMLButtonElement>(".code-language") ??
          []) {
          button.disabled = true;
        }
      },
    });
    const stopListening = editor.onChange(() => {
      if (!applying.current) session.editContent();
    });
    const append = (piece: readonly PageBlock[]) => {
      applying.current = true;
      try {
        editor.transact((tr) => {
          // Loading is not an edit: undo never takes a piece away.
          tr.setMeta("addToHistory", false);
          const last = tr.doc.firstChild?.lastChild?.attrs.id as string;
          editor.insertBlocks(piece as unknown as PartialBlock[], last, "after");
        });
      } finally {
        applying.current = false;
      }
    };
    const stopFeeding = pieces.feed(append, () => session.prepare());
    // Stored content may have changed while the editor was loading.
    session.reconcile();
    return () => {
      stopFeeding();
      stopListening();
      detach();
    };
  }, [editor, session, pieces, write]);

  useEffect(() => {
    if (focusRequest === 0 || !editor.isEditable) return;
    const first = editor.document[0];
    if (first) editor.setTextCursorPosition(first, "start");
    editor.focus();
    // A page just made is empty: what was typed becomes its blocks.
    const lines = takeTypedLines?.() ?? [];
    if (lines.length === 0) return;
    const { insertedBlocks } = editor.replaceBlocks(
      editor.document,
      lines.map((line) => ({ type: "paragraph" as const, content: line })),
    );
    const last = insertedBlocks[insertedBlocks.length - 1];
    if (last) editor.setTextCursorPosition(last, "end");
  }, [editor, focusRequest, takeTypedLines]);

  return (
    <div
      ref={area}
      className="page-editor"
      data-no-shortcuts=""
      onBlur={(event) => {
        if (!area.current?.contains(event.relatedTarget as Node | null)) session.flushContent();
      }}
      // Selecting everything or going to the end must find the whole page there.
      onKeyDownCapture={(event) => {
        const key = event.key.toLowerCase();
        if ((event.ctrlKey || event.metaKey) && (key === "a" || key === "end")) pieces.finish();
      }}
    >
      <BlockNoteView
        editor={editor}
        theme={theme}
        editable={mode === "editable"}
        slashMenu={false}
        emojiPicker={false}
        linkToolbar={false}
      >
        <SuggestionMenuController
          triggerCharacter="/"
          getItems={async (query) =>
            filterSuggestionItems(
              getDefaultReactSlashMenuItems(editor).filter(
                (item) => item.title !== editor.dictionary.slash_menu.emoji.title,
              ),
              query,
            )
          }
        />
        <LinkToolbarController linkToolbar={PageLinkToolbar} />
      </BlockNoteView>
      <LanguageMenuHost />
    </div>
  );
}

function PageLinkToolbar(props: LinkToolbarProps) {
  const Components = useComponentsContext();
  const openLink = useLinkOpener();
  if (!Components) return null;
  return (
    <LinkToolbar {...props}>
      <EditLinkButton {...props} />
      <Components.LinkToolbar.Button
        className="bn-button"
        mainTooltip="Open link"
        label="Open link"
        isSelected={false}
        onClick={() => openLink(props.url)}
        icon={<ArrowRightIcon size={16} />}
      />
      <DeleteLinkButton {...props} />
    </LinkToolbar>
  );
}
