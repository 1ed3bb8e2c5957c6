import * as Dialog from "@radix-ui/react-dialog";
import { ArrowLeft, LoaderCircle } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { OtpField } from "./OtpField";
import { PasswordInput } from "./PasswordInput";
import { PasswordStrengthField } from "./PasswordStrengthField";
import {
  RESEND_SECONDS,
  forgetRecovery,
  formatCountdown,
  loadRecoveryProgress,
  rememberOtpSent,
  requestOtp,
  resetPassword,
} from "./recovery";
import { fieldMessages, forgotPasswordSchema, resetPasswordSchema } from "./validation";

function Busy() {
  return (
    <>
      <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden /> Please wait
    </>
  );
}

export function ForgotPasswordScreen() {
  const navigate = useNavigate();
  const [initial] = useState(loadRecoveryProgress);
  const [step, setStep] = useState(initial.step);
  const [email, setEmail] = useState(initial.email);
  const [countdown, setCountdown] = useState(initial.countdown);
  const [otp, setOtp] = useState("");
  const [newPassword, setNewPassword] = useState("");
  const [confirmPassword, setConfirmPassword] = useState("");
  const [errors, setErrors] = useState<Record<string, string[]>>({});
  const [generalError, setGeneralError] = useState("");
  const [loading, setLoading] = useState(false);
  const [done, setDone] = useState(false);

  const counting = step === "reset" && countdown > 0;
  useEffect(() => {
    if (!counting) return;
    const timer = setInterval(() => setCountdown((left) => Math.max(0, left - 1)), 1000);
    return () => clearInterval(timer);
  }, [counting]);

  const sendOtp = async (event?: FormEvent) => {
    event?.preventDefault();
    setErrors({});
    setGeneralError("");
    const check = forgotPasswordSchema.safeParse({ email });
    if (!check.success) {
      setErrors({ email: [fieldMessages(check.error).email[0]] });
      return;
    }
    setLoading(true);
    try {
      await requestOtp(email);
      rememberOtpSent(email);
      setStep("reset");
      setCountdown(RESEND_SECONDS);
    } catch (error) {
      setGeneralError((error as Error).message);
    } finally {
      setLoading(false);
    }
  };

  const editEmail = () => {
    setStep("email");
    forgetRecovery();
  };

  const reset = async (event: FormEvent) => {
    event.preventDefault();
    setErrors({});
    setGeneralError("");
    const check = resetPasswordSchema.safeParse({ otp, newPassword, confirmPassword });
    if (!check.success) {
      const messages = fieldMessages(check.error);
      setErrors({ ...messages, confirmPassword: messages.confirmPassword?.slice(0, 1) ?? [] });
      return;
    }
    setLoading(true);
    try {
      await resetPassword(email, otp, newPassword);
      forgetRecovery();
      setDone(true);
    } catch (error) {
      setGeneralError((error as Error).message);
    } finally {
      setLoading(false);
    }
  };

  const fieldErrors = (field: string) =>
    errors[field]?.map((message) => (
      <p key={message} className="mt-1 text-xs text-red-600">
        {message}
      </p>
    ));

  return (
    <div className="flex min-h-screen items-center justify-center bg-gradient-to-br from-gray-50 to-gray-200 p-4">
      <div className="w-full max-w-md rounded-xl bg-white p-8 shadow-lg">
        <button
          type="button"
          disabled={loading}
          onClick={() => navigate(-1)}
          className="mb-4 flex items-center gap-1 rounded-md bg-secondary px-3 py-1.5 text-sm text-secondary-foreground disabled:opacity-60"
        >
          <ArrowLeft className="h-4 w-4" aria-hidden /> Back
        </button>
        <h1 className="text-2xl font-bold text-gray-900">{step === "email" ? "Send OTP" : "Reset Password"}</h1>
        <p className="mb-4 text-sm text-gray-500">
          {step === "email" ? "Enter your email and we'll send you a 6-digit OTP." : "Enter the OTP and choose a new password."}
        </p>
        {generalError && <p className="mb-3 text-sm text-red-600">{generalError}</p>}

        {step === "email" ? (
          <form noValidate onSubmit={sendOtp} className="space-y-4">
            <div>
              <label htmlFor="fp-email" className="mb-1 block text-sm font-medium text-gray-700">
                Email Address
              </label>
              <input
                id="fp-email"
                type="email"
                value={email}
                disabled={loading}
                onChange={(e) => setEmail(e.target.value)}
                className="w-full rounded-md border px-3 py-2 text-sm"
              />
              {fieldErrors("email")}
            </div>
            <button
              type="submit"
              disabled={loading}
              className="flex w-full items-center justify-center gap-2 rounded-md bg-[hsl(var(--primary))] py-2 text-sm font-semibold text-white"
            >
              {loading ? <Busy /> : "Send OTP"}
            </button>
          </form>
        ) : (
          <form noValidate onSubmit={reset} className="space-y-4">
            <div>
              <label htmlFor="otp" className="mb-1 block text-sm font-medium text-gray-700">
                OTP
              </label>
              <OtpField value={otp} onChange={setOtp} disabled={loading} />
              {fieldErrors("otp")}
              <div className="mt-2 flex justify-between text-sm">
                <button type="button" onClick={editEmail} className="text-[hsl(var(--primary))] hover:underline">
                  Edit Email
                </button>
                <button
                  type="button"
                  disabled={countdown > 0 || loading}
                  onClick={() => void sendOtp()}
                  className="text-[hsl(var(--primary))] hover:underline disabled:text-gray-400 disabled:no-underline"
                >
                  {countdown > 0 ? `Resend OTP in ${formatCountdown(countdown)}` : "Resend OTP"}
                </button>
              </div>
            </div>
            <PasswordStrengthField
              id="new-password"
              label="New Password"
              value={newPassword}
              onChange={setNewPassword}
              errors={errors.newPassword}
              disabled={loading}
            />
            <div>
              <label htmlFor="confirm-password" className="mb-1 block text-sm font-medium text-gray-700">
                Confirm Password
              </label>
              <PasswordInput
                id="confirm-password"
                autoComplete="new-password"
                value={confirmPassword}
                disabled={loading}
                onChange={setConfirmPassword}
                subject="confirm password"
              />
              {fieldErrors("confirmPassword")}
            </div>
            <button
              type="submit"
              disabled={loading}
              className="flex w-full items-center justify-center gap-2 rounded-md bg-[hsl(var(--primary))] py-2 text-sm font-semibold text-white"
            >
              {loading ? <Busy /> : "Reset Password"}
            </button>
          </form>
        )}
      </div>

      <Dialog.Root open={done}>
        <Dialog.Portal>
          <Dialog.Overlay className="fixed inset-0 bg-black/40" />
          <Dialog.Content className="fixed left-1/2 top-1/2 w-80 -translate-x-1/2 -translate-y-1/2 rounded-xl bg-white p-6 shadow-xl">
            <Dialog.Title className="text-lg font-semibold">Password Changed</Dialog.Title>
            <Dialog.Description className="mt-2 text-sm text-gray-600">
              Your password was changed successfully.
            </Dialog.Description>
            <button
              type="button"
              onClick={() => navigate("/signin")}
              className="mt-4 w-full rounded-md bg-[hsl(var(--primary))] py-2 text-sm font-semibold text-white"
            >
              Go to Login
            </button>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
    </div>
  );
}
