// A text field that shows, as you type, which phrases quick add read: a layer
// under the transparent field marks each phrase in place. The field draws the
// text itself; the layer only draws the marks, scrolled along with the field.
import "./phraseField.css";
import { useLayoutEffect, useMemo, useRef, type ReactNode, type RefObject } from "react";
import { readQuickAddTask } from "../../app/quickAddTask";
import { useTodoState } from "../../app/todoHooks";
import type { PhraseSpan } from "../../dates/types";

const COPIED = [
  "font",
  "letterSpacing",
  "wordSpacing",
  "lineHeight",
  "paddingTop",
  "paddingRight",
  "paddingBottom",
  "paddingLeft",
  "borderTopWidth",
  "borderRightWidth",
  "borderBottomWidth",
  "borderLeftWidth",
  "borderRadius",
] as const;

interface Segment {
  text: string;
  kind: PhraseSpan["kind"] | null;
}

/** The line cut at the phrases; a phrase inside another ("jan p2 2") shows as the outer one. */
export function segmentsOf(text: string, spans: readonly PhraseSpan[]): Segment[] {
  const segments: Segment[] = [];
  let at = 0;
  for (const span of [...spans].sort((a, b) => a.start - b.start || b.end - a.end)) {
    if (span.start < at) continue;
    if (span.start > at) segments.push({ text: text.slice(at, span.start), kind: null });
    segments.push({ text: text.slice(span.start, span.end), kind: span.kind });
    at = span.end;
  }
  if (at < text.length) segments.push({ text: text.slice(at), kind: null });
  return segments;
}

export function PhraseField({
  text,
  spans,
  inputRef,
  children,
}: {
  text: string;
  spans: readonly PhraseSpan[];
  inputRef: RefObject<HTMLInputElement | null>;
  /** The input itself. */
  children: ReactNode;
}) {
  const layerRef = useRef<HTMLDivElement>(null);
  const lineRef = useRef<HTMLSpanElement>(null);

  // The layer takes the field's box and type when it is drawn and when its size
  // changes, not at each keystroke: reading them there forces a layout per key.
  useLayoutEffect(() => {
    const input = inputRef.current;
    const layer = layerRef.current;
    if (!input || !layer) return;
    const fit = () => {
      const style = getComputedStyle(input);
      for (const property of COPIED) layer.style[property] = style[property];
      layer.style.left = `${input.offsetLeft}px`;
      layer.style.top = `${input.offsetTop}px`;
      layer.style.width = `${input.offsetWidth}px`;
      layer.style.height = `${input.offsetHeight}px`;
    };
    const follow = () => {
      if (lineRef.current) lineRef.current.style.transform = `translateX(${-input.scrollLeft}px)`;
    };
    fit();
    follow();
    const resized = new ResizeObserver(fit);
    resized.observe(input);
    input.addEventListener("scroll", follow);
    input.addEventListener("keyup", follow);
    return () => {
      resized.disconnect();
      input.removeEventListener("scroll", follow);
      input.removeEventListener("keyup", follow);
    };
  }, [inputRef]);

  return (
    <div className="phrase-field">
      <div ref={layerRef} className="phrase-layer" aria-hidden="true">
        <span ref={lineRef} className="phrase-line">
          {segmentsOf(text, spans).map((segment, index) =>
            segment.kind === null ? (
              segment.text
            ) : (
              <mark
                key={index}
                className={`phrase phrase-${segment.kind}`}
                data-kind={segment.kind}
              >
                {segment.text}
              </mark>
            ),
          )}
        </span>
      </div>
      {children}
    </div>
  );
}

/** The marks of a task line typed into a plain add field, read against the store's projects. */
export function TaskPhraseField({
  text,
  inputRef,
  children,
}: {
  text: string;
  inputRef: RefObject<HTMLInputElement | null>;
  children: ReactNode;
}) {
  const state = useTodoState((fields) => fields.state);
  const spans = useMemo(() => {
    const input = { text, projectId: null, sectionId: null, dueOverride: null, overrides: {} };
    return readQuickAddTask(state, input, new Date()).spans;
  }, [state, text]);
  return (
    <PhraseField text={text} spans={spans} inputRef={inputRef}>
      {children}
    </PhraseField>
  );
}
