import { useSetAtom } from "jotai";
import { Check, CircleAlert, LoaderCircle, Shield } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type FormEvent, type ReactNode } from "react";
import { Link, useNavigate } from "react-router-dom";
import { currentWindowLabel, errorText, loadStore, type Store } from "../bridge/bridge";
import { useSyncUserSettings } from "../api/profile";
import { authAtom, userState } from "../state/atoms";
import { STORE_FILE } from "../state/storage";
import { MessageBox } from "./MessageBox";
import { PasswordInput } from "./PasswordInput";
import { runSignIn, type GeneralMessage, type StatusLine } from "./signInFlow";
import type { FieldErrors } from "./validation";

function useStoreFile(enabled: boolean) {
  const [state, setState] = useState<{ loading: boolean; store: Store | null }>({ loading: enabled, store: null });
  useEffect(() => {
    if (!enabled) return;
    let alive = true;
    loadStore(STORE_FILE).then(
      (store) => alive && setState({ loading: false, store }),
      (error) => {
        // Signing in still works without the store file; only its copy of the session is missing.
        console.error("❌ Failed to open the store file:", errorText(error));
        if (alive) setState({ loading: false, store: null });
      },
    );
    return () => {
      alive = false;
    };
  }, [enabled]);
  return state;
}

/** A status line: a check when it went well, an exclamation mark otherwise. */
function StatusRow({ status, tones, children }: { status: StatusLine; tones: [string, string]; children: ReactNode }) {
  const Icon = status.success ? Check : CircleAlert;
  return (
    <div className={`flex items-center gap-2 rounded-md p-2 text-sm ${status.success ? tones[0] : tones[1]}`}>
      <Icon className="h-4 w-4" aria-hidden />
      {children}
    </div>
  );
}

function ChecklistItem({ state, children }: { state: "done" | "busy" | "todo"; children: string }) {
  return (
    <li className={`flex items-center gap-2 text-sm ${state === "todo" ? "text-gray-400" : "text-gray-700"}`}>
      {state === "done" && <Check className="h-4 w-4 text-green-600" aria-label="done" />}
      {state === "busy" && <LoaderCircle className="h-4 w-4 animate-spin text-blue-600" aria-hidden />}
      {state === "todo" && <span className="h-4 w-4 rounded-full border border-gray-300" aria-hidden />}
      {children}
    </li>
  );
}

export function SignIn() {
  const isCountdown = currentWindowLabel() === "countdown";
  const navigate = useNavigate();
  const setAuth = useSetAtom(authAtom);
  const setUser = useSetAtom(userState);
  const syncUserSettings = useSyncUserSettings();
  const { loading, store } = useStoreFile(!isCountdown);
  const mounted = useRef(true);

  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [fieldErrors, setFieldErrors] = useState<FieldErrors>({});
  const [message, setMessage] = useState<GeneralMessage | null>(null);
  const [tokenStatus, setTokenStatus] = useState<StatusLine | null>(null);
  const [servicesStatus, setServicesStatus] = useState<StatusLine | null>(null);
  const [submitting, setSubmitting] = useState(false);

  useEffect(() => {
    mounted.current = true;
    if (isCountdown) navigate("/countdown", { replace: true });
    return () => {
      mounted.current = false;
    };
  }, [isCountdown, navigate]);

  const ui = useMemo(
    () => ({
      setFieldErrors,
      setMessage,
      setTokenStatus,
      setServicesStatus,
      setAuth,
      setUser,
      syncUserSettings,
      navigate: (path: string) => mounted.current && navigate(path, { replace: true }),
      store,
      isPageOffline: () => typeof navigator !== "undefined" && navigator.onLine === false,
    }),
    [setAuth, setUser, syncUserSettings, navigate, store],
  );

  if (isCountdown) return null;
  if (loading)
    return (
      <div className="flex h-screen items-center justify-center gap-2 text-gray-600">
        <LoaderCircle className="h-5 w-5 animate-spin" aria-hidden /> Loading...
      </div>
    );

  const typed = (field: keyof FieldErrors, value: string, set: (v: string) => void) => {
    set(value);
    if (message) {
      setMessage(null);
      setFieldErrors({});
      setTokenStatus(null);
      setServicesStatus(null);
    } else if (fieldErrors[field]) {
      setFieldErrors((errors) => ({ ...errors, [field]: undefined }));
    }
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    setSubmitting(true);
    try {
      await runSignIn(email, password, ui);
    } finally {
      if (mounted.current) setSubmitting(false);
    }
  };

  return (
    <div className="flex min-h-screen flex-col items-center justify-center bg-gradient-to-br from-gray-50 to-gray-200 p-4">
      <div className="w-full max-w-md rounded-xl bg-white p-8 shadow-lg">
        <h1 className="text-center text-2xl font-bold text-gray-900">Welcome Back</h1>
        <p className="mb-6 text-center text-sm text-gray-500">Sign in to Velkorin Desktop</p>

        <div className="mb-4 space-y-2">
          {message && <MessageBox text={message.text} category={message.category} />}
          {tokenStatus && (
            <StatusRow status={tokenStatus} tones={["bg-green-50 text-green-800", "bg-yellow-50 text-yellow-800"]}>
              <Shield className="h-4 w-4" aria-hidden />
              <span>{tokenStatus.text}</span>
            </StatusRow>
          )}
          {servicesStatus && (
            <StatusRow status={servicesStatus} tones={["bg-blue-50 text-blue-800", "bg-orange-50 text-orange-800"]}>
              <span>⚙️ {servicesStatus.text}</span>
            </StatusRow>
          )}
        </div>

        <form noValidate onSubmit={submit} className="space-y-4">
          <div>
            <label htmlFor="email" className="mb-1 block text-sm font-medium text-gray-700">
              Email
            </label>
            <input
              id="email"
              type="email"
              autoComplete="email"
              placeholder="name@company.com"
              value={email}
              disabled={submitting}
              onChange={(e) => typed("email", e.target.value, setEmail)}
              className="w-full rounded-md border px-3 py-2 text-sm outline-none focus:ring-2 focus:ring-[hsl(var(--ring))]"
            />
            {fieldErrors.email && <p className="mt-1 text-xs text-red-600">{fieldErrors.email}</p>}
          </div>
          <div>
            <label htmlFor="password" className="mb-1 block text-sm font-medium text-gray-700">
              Password
            </label>
            <PasswordInput
              id="password"
              autoComplete="current-password"
              placeholder="Password"
              value={password}
              disabled={submitting}
              onChange={(value) => typed("password", value, setPassword)}
            />
            {fieldErrors.password && <p className="mt-1 text-xs text-red-600">{fieldErrors.password}</p>}
          </div>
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
      </div>
      <p className="mt-6 text-sm text-gray-600">Velkorin Desktop Application</p>
      <p className="text-xs text-gray-500">For employees and team members</p>

      {submitting && (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40" role="status">
          <div className="w-80 rounded-xl bg-white p-6 shadow-xl">
            <p className="mb-4 font-semibold text-gray-900">Setting up your workspace...</p>
            <ul className="space-y-2">
              <ChecklistItem state="done">Authenticating with server</ChecklistItem>
              <ChecklistItem state={tokenStatus ? "done" : "busy"}>Securing access credentials</ChecklistItem>
              <ChecklistItem state={servicesStatus ? "done" : "busy"}>Initializing desktop services</ChecklistItem>
              <ChecklistItem state="busy">Loading your preferences...</ChecklistItem>
              <ChecklistItem state="todo">Preparing workspace</ChecklistItem>
            </ul>
            <p className="mt-4 text-xs text-gray-500">This may take a few moments on first login</p>
          </div>
        </div>
      )}
    </div>
  );
}
