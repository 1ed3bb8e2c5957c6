import { LoaderCircle } from "lucide-react";
import type { FormEvent } from "react";
import { Link } from "react-router-dom";
import { Field, fieldAria } from "./Field";
import { PasswordInput } from "./PasswordInput";
import type { FieldErrors } from "./validation";

interface Props {
  email: string;
  password: string;
  fieldErrors: FieldErrors;
  submitting: boolean;
  onEmail: (value: string) => void;
  onPassword: (value: string) => void;
  onSubmit: (event: FormEvent) => void;
}

/** The form checks its fields itself, so the browser's own validation is off. */
export function SignInForm({ email, password, fieldErrors, submitting, onEmail, onPassword, onSubmit }: Props) {
  return (
    <form noValidate onSubmit={onSubmit} className="space-y-4">
      <Field id="email" label="Email" errors={[fieldErrors.email]}>
        <input
          id="email"
          type="email"
          autoComplete="email"
          placeholder="name@company.com"
          value={email}
          disabled={submitting}
          onChange={(e) => onEmail(e.target.value)}
          {...fieldAria("email", [fieldErrors.email])}
          className="w-full rounded-md border px-3 py-2 text-sm outline-none focus:ring-2 focus:ring-[hsl(var(--ring))] aria-[invalid=true]:border-red-600"
        />
      </Field>
      <Field id="password" label="Password" errors={[fieldErrors.password]}>
        <PasswordInput
          id="password"
          autoComplete="current-password"
          placeholder="Password"
          value={password}
          disabled={submitting}
          onChange={onPassword}
          aria={fieldAria("password", [fieldErrors.password])}
        />
      </Field>
      <div className="text-right">
        <Link
          to="/forgot-password"
          tabIndex={submitting ? -1 : 0}
          aria-disabled={submitting}
          onClick={(e) => submitting && e.preventDefault()}
          className="text-sm text-[hsl(var(--primary))] hover:underline"
        >
          Forgot Password?
        </Link>
      </div>
      <button
        type="submit"
        disabled={submitting}
        className="flex w-full items-center justify-center gap-2 rounded-md bg-[hsl(var(--primary))] py-2 text-sm font-semibold text-white disabled:opacity-70"
      >
        {submitting ? (
          <>
            <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden /> Signing you in...
          </>
        ) : (
          "Sign in"
        )}
      </button>
    </form>
  );
}
