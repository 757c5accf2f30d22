// A one-line field that sections and days open: Enter submits, Escape closes,
// leaving it closes it when empty (or always, for fields that ask for that).
// A field for tasks marks the phrases quick add reads as you type.
import { useEffect, useRef, useState } from "react";
import { TaskPhraseField } from "./PhraseField";

export interface InlineAddFieldProps {
  initialText?: string;
  placeholder: string;
  label: string;
  /** Resolves true when the text was taken. */
  onSubmit: (text: string) => Promise<boolean>;
  onClose: () => void;
  /** Emptied and kept open after a successful submit, instead of closing. */
  keepOpen?: boolean;
  closeOnBlur?: boolean;
  className?: string;
  /** The text is a task line: its date, priority and project phrases are marked. */
  readsPhrases?: boolean;
}

export function InlineAddField({
  initialText = "",
  placeholder,
  label,
  onSubmit,
  onClose,
  keepOpen = false,
  closeOnBlur = false,
  className,
  readsPhrases = false,
}: InlineAddFieldProps) {
  const [text, setText] = useState(initialText);
  const inputRef = useRef<HTMLInputElement>(null);
  // The text of the submit in flight or just taken, until the user types again. Set at
  // once, not on the next render, so a second Enter before the field is emptied sees it.
  const submitted = useRef<string | null>(null);
  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);

  const field = (
    <input
      ref={inputRef}
      className={className ? `inline-add ${className}` : "inline-add"}
      value={text}
      placeholder={placeholder}
      aria-label={label}
      spellCheck={false}
      onChange={(event) => {
        submitted.current = null;
        setText(event.target.value);
      }}
      onBlur={() => {
        if (closeOnBlur || text.trim() === "") onClose();
      }}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Escape") {
          event.preventDefault();
          onClose();
        } else if (event.key === "Enter" && text.trim() !== "") {
          event.preventDefault();
          // One submit per text: Enter again on it adds nothing more.
          if (submitted.current === text) return;
          submitted.current = text;
          // A field kept open is emptied at once, so what is typed next is a new line.
          if (keepOpen) setText("");
          const retry = () => {
            if (submitted.current === text) submitted.current = null;
            if (keepOpen) setText((now) => (now === "" ? text : now));
          };
          void onSubmit(text).then((taken) => {
            if (!taken) return retry();
            if (!keepOpen) onClose();
          }, retry);
        }
      }}
    />
  );
  return readsPhrases ? (
    <TaskPhraseField text={text} inputRef={inputRef}>
      {field}
    </TaskPhraseField>
  ) : (
    field
  );
}
