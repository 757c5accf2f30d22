// Page icons: the preset grid and what a typed icon keeps.
import { PAGE_ICON_MAX } from "../../domain/entities";

export const PRESET_ICONS: readonly string[] = [
  "📄",
  "📝",
  "📌",
  "📎",
  "📚",
  "📖",
  "🗂️",
  "📁",
  "📊",
  "📈",
  "🗓️",
  "⏰",
  "✅",
  "☑️",
  "❗",
  "❓",
  "💡",
  "🎯",
  "🚀",
  "⭐",
  "🔥",
  "✨",
  "🎉",
  "🏆",
  "🛠️",
  "⚙️",
  "🔧",
  "🧪",
  "🐛",
  "💻",
  "🖥️",
  "📱",
  "🔒",
  "🔑",
  "🌐",
  "☁️",
  "🗄️",
  "📦",
  "🧩",
  "🔗",
  "💬",
  "📣",
  "✉️",
  "👥",
  "🙂",
  "❤️",
  "👍",
  "🤝",
  "🏠",
  "✈️",
  "🛒",
  "💰",
  "🍽️",
  "🏃",
  "🎵",
  "🎨",
  "🌱",
  "☀️",
  "🌙",
  "🧠",
];

export const ICON_GRID_COLUMNS = 8;

/** The longest run of whole code points from the start of the trimmed text that fits an icon. */
export function customIcon(typed: string): string | null {
  let icon = "";
  for (const codePoint of typed.trim()) {
    if (icon.length + codePoint.length > PAGE_ICON_MAX) break;
    icon += codePoint;
  }
  return icon === "" ? null : icon;
}

/** The cell focus moves to from `index` for an arrow key, staying within the grid. */
export function iconGridStep(
  index: number,
  key: string,
  count = PRESET_ICONS.length,
): number | null {
  const step = {
    ArrowRight: 1,
    ArrowLeft: -1,
    ArrowDown: ICON_GRID_COLUMNS,
    ArrowUp: -ICON_GRID_COLUMNS,
  }[key];
  if (step === undefined) return null;
  return Math.min(count - 1, Math.max(0, index + step));
}
