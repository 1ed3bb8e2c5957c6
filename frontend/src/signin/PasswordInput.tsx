import { Eye, EyeOff } from "lucide-react";
import { useState } from "react";
import type { FieldAria } from "./Field";

interface Props {
  id: string;
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  autoComplete?: string;
  placeholder?: string;
  /** What the toggle reveals, for its label: "password" gives "Show password" / "Hide password". */
  subject?: string;
  /** Its field's error marks (`fieldAria`). */
  aria?: FieldAria;
}

/** A password field with a show/hide toggle; the browser's own reveal and clear buttons are hidden. */
export function PasswordInput({ id, value, onChange, disabled, autoComplete, placeholder, subject = "password", aria }: Props) {
  const [shown, setShown] = useState(false);
  return (
    <div className="relative">
      <input
        id={id}
        type={shown ? "text" : "password"}
        autoComplete={autoComplete}
        placeholder={placeholder}
        value={value}
        disabled={disabled}
        onChange={(e) => onChange(e.target.value)}
        {...aria}
        className="hide-eye w-full rounded-md border px-3 py-2 pr-10 text-sm outline-none focus:ring-2 focus:ring-[hsl(var(--ring))] aria-[invalid=true]:border-red-600"
      />
      <button
        type="button"
        aria-label={`${shown ? "Hide" : "Show"} ${subject}`}
        tabIndex={disabled ? -1 : 0}
        onClick={() => setShown((s) => !s)}
        className="absolute inset-y-0 right-0 flex items-center px-3 text-gray-500"
      >
        {shown ? <EyeOff className="h-4 w-4" /> : <Eye className="h-4 w-4" />}
      </button>
    </div>
  );
}
