// The text size: five steps of a zoom of the whole window, with a preview.
import { useEffect, useState } from "react";
import {
  applyTextSize,
  currentTextSize,
  onTextSizeChange,
  TEXT_SIZES,
  type TextSizeId,
} from "../theme/textSize";
import { RadioGroup } from "./RadioGroup";

const IDS = TEXT_SIZES.map((size) => size.id);

export function FontSection() {
  const [size, setSize] = useState<TextSizeId>(currentTextSize);
  useEffect(() => onTextSizeChange(setSize), []);
  const step = TEXT_SIZES.find((entry) => entry.id === size) ?? TEXT_SIZES[2];

  return (
    <div className="settings-section">
      <p className="settings-text">
        Make everything in the app smaller or bigger. Cmd/Ctrl + / - changes it anywhere, Cmd/Ctrl 0
        resets.
      </p>
      <div className="settings-group">
        <div className="settings-group-head">
          <h4 className="settings-group-title">Font size</h4>
          <button type="button" className="btn secondary small" onClick={() => applyTextSize("md")}>
            Reset to default
          </button>
        </div>
        <RadioGroup
          label="Font size"
          options={IDS}
          value={size}
          onChange={applyTextSize}
          wrap={false}
          className="segmented"
          optionClassName="segment"
          renderOption={(id) => {
            const entry = TEXT_SIZES.find((candidate) => candidate.id === id) ?? step;
            return (
              <>
                <span>{entry.label}</span>
                <span className="segment-note">{entry.percent}%</span>
              </>
            );
          }}
        />
        <p className="settings-help">
          {step.label}, {step.percent}%{step.id === "md" ? " (default)" : ""}.
        </p>
      </div>
      <div className="settings-group">
        <h4 className="settings-group-title">Preview</h4>
        <div className="font-preview" aria-hidden="true">
          <div className="font-preview-nav">
            <span>Today</span>
            <span className="font-preview-count">3</span>
          </div>
          <div className="font-preview-task">
            <span className="font-preview-circle" />
            <div>
              <div>Write the quarterly report</div>
              <div className="font-preview-meta">
                <span className="due-today">Today 4:00 PM</span>
                <span className="font-preview-chip">Fri, Oct 30</span>
                <span className="font-preview-tag">
                  # <span>Work</span>
                </span>
              </div>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
