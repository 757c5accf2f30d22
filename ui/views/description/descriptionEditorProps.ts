// What the description editor takes and gives, shared by the editor and the
// code that loads it on first use.

export interface DescriptionEditorHandle {
  /** Puts a link to `href` reading `text` at the cursor (the end, if the editor never had focus). */
  insertLink(href: string, text: string): void;
  /** Types `text` at the cursor as if from the keyboard, a line feed starting a new block. */
  type(text: string): void;
  focus(): void;
}

export interface DescriptionEditorProps {
  /** Markdown; read once when the editor starts. */
  initial: string;
  placeholder: string;
  ariaLabel?: string;
  /** Without an aria label: the id of the element that names the text area. */
  labelledBy?: string;
  /** With the handle and the Markdown as the editor wrote it back right after loading. */
  onReady: (handle: DescriptionEditorHandle, loaded: string) => void;
  onChange: (markdown: string) => void;
  onOpenLink: (href: string) => void;
  onSubmit: () => void;
}
