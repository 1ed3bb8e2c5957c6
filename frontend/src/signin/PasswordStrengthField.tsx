import { Check, X } from "lucide-react";
import { Field, fieldAria } from "./Field";
import { PasswordInput } from "./PasswordInput";
import { passwordStrength, STRENGTH_RULES } from "./validation";

const BAR: Record<string, string> = { none: "bg-gray-200", weak: "bg-red-500", medium: "bg-amber-500", strong: "bg-green-500" };

interface Props {
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
  errors?: string[];
  disabled?: boolean;
}

export function PasswordStrengthField({ id, label, value, onChange, errors, disabled }: Props) {
  const strength = passwordStrength(value);
  return (
    <Field id={id} label={label} errors={errors}>
      <PasswordInput id={id} autoComplete="new-password" value={value} onChange={onChange} disabled={disabled} aria={fieldAria(id, errors)} />
      <div
        role="progressbar"
        aria-label="Password strength"
        aria-valuemin={0}
        aria-valuemax={5}
        aria-valuenow={strength.count}
        className="mt-2 h-1.5 w-full overflow-hidden rounded bg-gray-200"
      >
        <div className={`h-full ${BAR[strength.tone]}`} style={{ width: `${(strength.count / 5) * 100}%` }} />
      </div>
      <p className="mt-1 text-xs text-gray-600">{strength.label}</p>
      <ul className="mt-1 space-y-0.5">
        {STRENGTH_RULES.map((rule) => {
          const met = rule.test(value);
          return (
            <li key={rule.label} className={`flex items-center gap-1 text-xs ${met ? "text-green-600" : "text-muted-foreground"}`}>
              {met ? <Check className="h-3 w-3" aria-label="met" /> : <X className="h-3 w-3" aria-label="not met" />}
              {rule.label}
            </li>
          );
        })}
      </ul>
    </Field>
  );
}
