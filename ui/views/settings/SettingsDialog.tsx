// The settings dialog: a navigation of three sections beside the chosen one.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Backdrop } from "../controls/Backdrop";
import { elementsOf, trapTab } from "../controls/focusables";
import { CloseIcon } from "../controls/icons";
import { useOverlay } from "../controls/overlays";
import { isTextSizeKey } from "../theme/textSize";
import type { Platform } from "../../core/platform";
import { DataSection } from "./DataSection";
import { FontSection } from "./FontSection";
import { SyncSection } from "./SyncSection";
import { ThemeSection } from "./ThemeSection";
import "./settings.css";

export type SettingsSectionId = "sync" | "theme" | "font" | "data";

const SECTIONS: { id: SettingsSectionId; label: string }[] = [
  { id: "sync", label: "Sync" },
  { id: "theme", label: "Theme" },
  { id: "font", label: "Font size" },
  { id: "data", label: "Data" },
];

const FOCUSABLE = "input:not([type=hidden]), select, button:not(:disabled)";

export function SettingsDialog({ platform, onClose }: { platform: Platform; onClose: () => void }) {
  const [section, setSection] = useState<SettingsSectionId>("sync");
  const dialogRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  useOverlay("dialog", true, onClose);
  useEffect(() => closeRef.current?.focus(), []);

  const visible = () =>
    // A radio group is one stop: only its checked radio is in the Tab order.
    elementsOf(dialogRef.current, FOCUSABLE).filter(
      (element) => element.offsetParent !== null && element.tabIndex >= 0,
    );

  let content: ReactNode;
  if (section === "sync") content = <SyncSection platform={platform} />;
  else if (section === "theme") content = <ThemeSection platform={platform} />;
  else if (section === "font") content = <FontSection />;
  else content = <DataSection />;
  const label = SECTIONS.find((entry) => entry.id === section)?.label;

  return (
    <Backdrop onCancel={onClose}>
      <div
        ref={dialogRef}
        className="dialog settings-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="Settings"
        onKeyDown={(event) => {
          // Text size keys still reach the frame, so the size can change with the dialog open.
          if (isTextSizeKey(event, platform)) return;
          event.stopPropagation();
          if (event.key === "Escape") {
            event.preventDefault();
            onClose();
          } else {
            trapTab(event, visible());
          }
        }}
      >
        <nav className="settings-nav" aria-label="Settings sections">
          <h2 className="settings-title">Settings</h2>
          {SECTIONS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className={entry.id === section ? "settings-nav-item active" : "settings-nav-item"}
              aria-current={entry.id === section ? "page" : undefined}
              onClick={() => setSection(entry.id)}
            >
              {entry.label}
            </button>
          ))}
        </nav>
        <section className="settings-pane" aria-label={label}>
          <header className="settings-pane-head">
            <h3>{label}</h3>
            <button
              ref={closeRef}
              type="button"
              className="icon-button"
              aria-label="Close settings"
              onClick={onClose}
            >
              <CloseIcon />
            </button>
          </header>
          <div className="settings-pane-body">{content}</div>
        </section>
      </div>
    </Backdrop>
  );
}
