// Light, dark or the system's appearance, and the eight colour schemes.
import { useEffect, useState } from "react";
import type { Platform } from "../../core/platform";
import { SCHEME_TEXTS, schemePreview } from "../theme/schemeCards";
import { SCHEME_IDS, type SchemeId } from "../theme/schemes";
import {
  chooseTheme,
  currentTheme,
  DARK_QUERY,
  effectiveAppearance,
  type ThemeMode,
} from "../theme/theme";
import { RadioGroup } from "./RadioGroup";

const MODES: readonly ThemeMode[] = ["system", "light", "dark"];
const MODE_LABELS: Record<ThemeMode, string> = { system: "System", light: "Light", dark: "Dark" };

/** Re-renders when the system switches between light and dark. */
function useSystemAppearanceChanges(): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    if (typeof matchMedia !== "function") return;
    const query = matchMedia(DARK_QUERY);
    const changed = () => setTick((tick) => tick + 1);
    query.addEventListener("change", changed);
    return () => query.removeEventListener("change", changed);
  }, []);
}

export function ThemeSection({ platform }: { platform: Platform }) {
  const [theme, setTheme] = useState(currentTheme);
  useSystemAppearanceChanges();
  const appearance = effectiveAppearance(theme.mode);
  const choose = (mode: ThemeMode, scheme: SchemeId) => {
    chooseTheme(mode, scheme);
    setTheme({ mode, scheme });
  };

  return (
    <div className="settings-section">
      <p className="settings-text">Pick a look that keeps you focused.</p>
      <div className="settings-group">
        <h4 className="settings-group-title">Appearance</h4>
        <RadioGroup
          label="Appearance"
          options={MODES}
          value={theme.mode}
          onChange={(mode) => choose(mode, theme.scheme)}
          wrap={false}
          className="segmented"
          optionClassName="segment"
          renderOption={(mode) => MODE_LABELS[mode]}
        />
        <p className="settings-help">
          System follows your {platform === "mac" ? "Mac's" : "system"} appearance.
        </p>
      </div>
      <div className="settings-group">
        <div className="settings-group-head">
          <h4 className="settings-group-title">Colour schemes</h4>
          <button
            type="button"
            className="btn secondary small"
            onClick={() => choose("system", "ember")}
          >
            Reset to default
          </button>
        </div>
        <RadioGroup
          label="Colour schemes"
          options={SCHEME_IDS}
          value={theme.scheme}
          onChange={(scheme) => choose(theme.mode, scheme)}
          wrap
          className="scheme-cards"
          optionClassName="scheme-card"
          optionLabel={(scheme) =>
            `${SCHEME_TEXTS[scheme].label}: ${SCHEME_TEXTS[scheme].description}`
          }
          optionTitle={(scheme) => SCHEME_TEXTS[scheme].description}
          renderOption={(scheme, checked) => {
            const colours = schemePreview(scheme, appearance);
            return (
              <>
                <span
                  className="scheme-window"
                  style={{ background: colours.bg }}
                  aria-hidden="true"
                >
                  <span className="scheme-sidebar" style={{ background: colours.sidebar }}>
                    <span className="scheme-bar" style={{ background: colours.activeBg }} />
                    <span className="scheme-bar muted" />
                    <span className="scheme-bar muted" />
                  </span>
                  <span className="scheme-main">
                    <span className="scheme-row">
                      <span className="scheme-circle" style={{ borderColor: colours.accent }} />
                      <span className="scheme-line" />
                    </span>
                    <span className="scheme-row">
                      <span className="scheme-circle" style={{ borderColor: colours.accentText }} />
                      <span className="scheme-line" />
                    </span>
                    <span className="scheme-button" style={{ background: colours.buttonFill }} />
                  </span>
                </span>
                <span className="scheme-name">
                  {SCHEME_TEXTS[scheme].label}
                  {checked && (
                    <span className="scheme-check" aria-hidden="true">
                      ✓
                    </span>
                  )}
                </span>
              </>
            );
          }}
        />
      </div>
    </div>
  );
}
