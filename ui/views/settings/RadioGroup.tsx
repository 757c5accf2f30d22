// A group of radio buttons moved through with the arrow keys; the chosen one
// is applied at once and takes the focus.
import { useRef, type ReactNode } from "react";
import { radioStep } from "./radioKeys";

export interface RadioGroupProps<T extends string> {
  label: string;
  options: readonly T[];
  value: T;
  onChange: (value: T) => void;
  wrap: boolean;
  className: string;
  renderOption: (option: T, checked: boolean) => ReactNode;
  optionLabel?: (option: T) => string;
  optionTitle?: (option: T) => string;
  optionClassName?: string;
}

export function RadioGroup<T extends string>(props: RadioGroupProps<T>) {
  const { options, value, onChange } = props;
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const index = Math.max(0, options.indexOf(value));

  return (
    <div
      role="radiogroup"
      aria-label={props.label}
      className={props.className}
      onKeyDown={(event) => {
        const next = radioStep(event.key, index, options.length, props.wrap);
        if (next === null) return;
        event.preventDefault();
        onChange(options[next]);
        refs.current[next]?.focus();
      }}
    >
      {options.map((option, i) => (
        <button
          key={option}
          ref={(element) => {
            refs.current[i] = element;
          }}
          type="button"
          role="radio"
          aria-checked={option === value}
          aria-label={props.optionLabel?.(option)}
          title={props.optionTitle?.(option)}
          tabIndex={option === value ? 0 : -1}
          className={props.optionClassName}
          onClick={() => onChange(option)}
        >
          {props.renderOption(option, option === value)}
        </button>
      ))}
    </div>
  );
}
